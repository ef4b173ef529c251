/*
 * Tallies how each round's red moment became known and words the tallies as one line of Russian
 * text. Rounds whose square did not show are left uncounted, so they enter neither number of that
 * line.
 */
#include "history/red_moments.h"

namespace history {

void RedMomentCounts::add(RedMoment moment)
{
    switch (moment) {
    case RedMoment::CompositorFrame:
        ++m_compositorFrame;
        break;
    case RedMoment::ServerDrawing:
        ++m_serverDrawing;
        break;
    case RedMoment::Estimated:
        ++m_estimated;
        break;
    case RedMoment::NotShown:
        break;
    }
}

std::string RedMomentCounts::line() const
{
    // Estimated moments count as shown but not as known: 3 compositor, 2 server and 1 estimated
    // give 5 of 6.
    const std::int64_t known = m_compositorFrame + m_serverDrawing;
    const std::int64_t shown = known + m_estimated;
    if (shown == 0)
        return {};
    if (known == 0)
        return "Момент красного: по часам программы, кадр неизвестен";
    const char* how = m_serverDrawing == 0     ? "по кадру композитора"
                      : m_compositorFrame == 0 ? "по кадру X-сервера"
                                               : "по кадру на экране";
    // "из 21 раунда", "из 11 раундов"
    const bool singular = shown % 10 == 1 && shown % 100 != 11;
    // 111 leaves 1 by ten but 11 by a hundred, so it takes the plural.
    return std::string("Момент красного: ") + how + " — " + std::to_string(known) + " из " + std::to_string(shown)
           + (singular ? " раунда" : " раундов");
}

}  // namespace history
