#pragma once
// This run's figures: every round decided since the program started,
// counted once, as the game window announced it. main() owns the one
// object and feeds it; the statistics window reads it and listens to
// changed(). A figure of its own (a count per kind of round) is a member
// here, filled in addRound() and shown by the window's run row.

#include <QObject>

#include "history/history_lines.h"
#include "history/reaction_statistics.h"
#include "history/red_moments.h"

namespace ui {

class RunFigures : public QObject {
    Q_OBJECT
public:
    explicit RunFigures(QObject* parent = nullptr);

    const history::ReactionStatistics& statistics() const { return m_statistics; }
    // How the red square's moment of each round was known.
    const history::RedMomentCounts& redMoments() const { return m_redMoments; }

public slots:
    void addRound(const history::DecidedRound& round);

signals:
    void changed();

private:
    history::ReactionStatistics m_statistics;
    history::RedMomentCounts m_redMoments;
};

}  // namespace ui
