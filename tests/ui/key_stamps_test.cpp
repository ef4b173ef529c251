/*
 * Checks that KeyStamps gives a key event without a timestamp the stamp of the event it copies.
 * Originals are recorded with arrived(); claim() then returns a stamp for each handled event, or 0
 * when no record fits. The table test builds its events from short descriptions, records all
 * arrivals first and compares the claims in order. Two smaller tests cover an event that arrives
 * twice and an application that keeps no stamps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <QKeyEvent>

#include "ui/key_stamps.h"

namespace {

constexpr quint32 SpaceCode = 65;
constexpr quint32 ACode = 38;

// A key event as the window system delivers it (a stamp) or as Qt's AT-SPI
// bridge posts its copy (none).
struct Key {
    QEvent::Type type;
    std::uint64_t stamp;
    quint32 scanCode = SpaceCode;
    bool autoRepeat = false;

    // The key follows from the scan code, Space for SpaceCode and A for anything else, so the two
    // cannot disagree.
    std::unique_ptr<QKeyEvent> event() const
    {
        const int key = scanCode == SpaceCode ? Qt::Key_Space : Qt::Key_A;
        auto made = std::make_unique<QKeyEvent>(type, key, Qt::NoModifier, scanCode, 0, 0, QString(), autoRepeat);
        made->setTimestamp(stamp);
        return made;
    }
};

Key keyEvent(QEvent::Type type, std::uint64_t stamp, quint32 scanCode = SpaceCode, bool autoRepeat = false)
{
    return {type, stamp, scanCode, autoRepeat};
}

struct Case {
    const char* what;
    std::vector<Key> arrived;
    std::vector<Key> handled;
    std::vector<std::uint64_t> stamps;
};

}  // namespace

TEST(KeyStamps, ACopyTakesTheStampOfTheEventItCopies)
{
    // A copy matches on type, key and auto-repeat, and takes the oldest record that fits. In the
    // repeat case the first copy gets 130 although 100 is older, because 100 was no repeat. A
    // stamped event uses up its own record, so a copy after it gets 0.
    const Case cases[] = {
        {"the event itself, no copy", {keyEvent(QEvent::KeyPress, 100)}, {keyEvent(QEvent::KeyPress, 100)}, {100}},
        {"the bridge's copy", {keyEvent(QEvent::KeyPress, 100)}, {keyEvent(QEvent::KeyPress, 0)}, {100}},
        {"copies in order",
         {keyEvent(QEvent::KeyPress, 100), keyEvent(QEvent::KeyRelease, 150), keyEvent(QEvent::KeyPress, 200)},
         {keyEvent(QEvent::KeyPress, 0), keyEvent(QEvent::KeyRelease, 0), keyEvent(QEvent::KeyPress, 0)},
         {100, 150, 200}},
        {"another key's stamp is not taken",
         {keyEvent(QEvent::KeyPress, 90, ACode), keyEvent(QEvent::KeyPress, 100)},
         {keyEvent(QEvent::KeyPress, 0)},
         {100}},
        {"a repeat pairs with a repeat",
         {keyEvent(QEvent::KeyPress, 100), keyEvent(QEvent::KeyPress, 130, SpaceCode, true)},
         {keyEvent(QEvent::KeyPress, 0, SpaceCode, true), keyEvent(QEvent::KeyPress, 0)},
         {130, 100}},
        {"a repeat's release and press, one stamp",
         {keyEvent(QEvent::KeyRelease, 130), keyEvent(QEvent::KeyPress, 130)},
         {keyEvent(QEvent::KeyRelease, 0), keyEvent(QEvent::KeyPress, 0)},
         {130, 130}},
        {"each stamp claimed once",
         {keyEvent(QEvent::KeyPress, 100)},
         {keyEvent(QEvent::KeyPress, 100), keyEvent(QEvent::KeyPress, 0)},
         {100, 0}},
        {"a synthetic event of no arrival", {}, {keyEvent(QEvent::KeyPress, 0)}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::KeyStamps stamps;
        // Each event lives until the next arrives, as the platform's do.
        for (const Key& key : c.arrived)
            stamps.arrived(*key.event());
        // The recorded events are already freed here, so claim() has to work from what arrived()
        // kept of them.
        std::vector<std::uint64_t> claimed;
        for (const Key& key : c.handled)
            claimed.push_back(stamps.claim(*key.event()));
        EXPECT_EQ(claimed, c.stamps);
    }
}

// One event passes the application on its way to the window and then to the
// widget; it arrived once.
TEST(KeyStamps, AnEventOnItsWayIsRecordedOnce)
{
    ui::KeyStamps stamps;
    const std::unique_ptr<QKeyEvent> press = keyEvent(QEvent::KeyPress, 100).event();
    stamps.arrived(*press);
    stamps.arrived(*press);
    EXPECT_EQ(stamps.claim(*keyEvent(QEvent::KeyPress, 0).event()), 100u);
    // Had the second arrival made a record of its own, this would return 100 again.
    EXPECT_EQ(stamps.claim(*keyEvent(QEvent::KeyPress, 0).event()), 0u);
}

// Code that asks for the running stamps has to be ready for null.
TEST(KeyStamps, APlainApplicationHasNone) { EXPECT_EQ(ui::Application::runningKeyStamps(), nullptr); }
