#pragma once
// Polls the keyboard table every 10 ms while a key is held and steps the
// hidden key sequence; a completed sequence opens the maker window from
// inside the poll, with the polling stopped while it is open.

#include <QObject>
#include <QTimer>

#include "common/key_sequence.h"

namespace ui {

inline constexpr int WatchIntervalMs = 10;

class KeySequenceWatcher : public QObject {
    Q_OBJECT
public:
    explicit KeySequenceWatcher(QObject* parent = nullptr);
    ~KeySequenceWatcher() override;

    // One poll of the held keys at the current moment.
    void poll();

    const common::KeySequence& sequence() const { return m_sequence; }

    QTimer* pollTimer;

private:
    void onKeyDown();

    common::KeySequence m_sequence;
    bool m_showingMaker = false;
};

// The watcher of the run, made at start for every window of the program;
// it belongs to the application object.
KeySequenceWatcher* StartKeySequenceWatcher();

}  // namespace ui
