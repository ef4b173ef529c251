#include "ui/run_figures.h"

namespace ui {

RunFigures::RunFigures(QObject* parent) : QObject(parent) {}

void RunFigures::addRound(const history::DecidedRound& round)
{
    // The run's rounds are one player's; the name does not matter here.
    m_statistics.addRound({}, round);
    m_redMoments.add(round.redMoment);
    emit changed();
}

}  // namespace ui
