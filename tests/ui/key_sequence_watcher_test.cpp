#include "ui/key_sequence_watcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard_state.h"
#include "ui/maker_window.h"

namespace {

constexpr platform::TDateTime Base = 45000.5;

int Key(int position) { return common::SequenceKeys[static_cast<std::size_t>(position - 1)]; }

class WatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClockForTest([this] { return m_now; });
        platform::ClearKeyStates();
        platform::SetShiftForTest(false);
        m_watcher = std::make_unique<ui::KeySequenceWatcher>();
        ui::SetMakerWindowShowingForTest([this](ui::MakerWindow& maker) {
            ++m_openings;
            // The watcher is idle and stopped while the window is open.
            EXPECT_FALSE(m_watcher->pollTimer->isActive());
            EXPECT_EQ(Leading(), 0);
            EXPECT_TRUE(maker.closeKeysTimer->isActive());
            // A key pressed while the window is open starts no polling.
            Press({Key(1)});
            EXPECT_FALSE(m_watcher->pollTimer->isActive());
        });
    }

    void TearDown() override
    {
        ui::SetMakerWindowShowingForTest(nullptr);
        m_watcher.reset();
        platform::SetClockForTest(nullptr);
        platform::ClearKeyStates();
        platform::SetShiftForTest(std::nullopt);
    }

    // The keys held from now on, nothing else; Shift among them.
    void Press(const std::vector<int>& held)
    {
        platform::ClearKeyStates();
        platform::SetShiftForTest(false);
        for (int vk : held) {
            if (vk == platform::VK_SHIFT)
                platform::SetShiftForTest(true);
            else
                platform::SetKeyDown(vk, true);
        }
    }

    // Keys held at a moment, then the poll the timer would make.
    void PollAt(double atMs, const std::vector<int>& held)
    {
        m_now = Base + platform::MsSpan(atMs);
        Press(held);
        ASSERT_TRUE(m_watcher->pollTimer->isActive()) << "a held key keeps the polls coming";
        m_watcher->poll();
    }

    void TypeSequence(double startMs)
    {
        PollAt(startMs, {platform::VK_SHIFT, common::ArmingKey});
        for (int k = 1; k <= common::SequenceLength; ++k)
            PollAt(startMs + 100.0 * k, {Key(k)});
    }

    int Leading() const
    {
        const auto& f = m_watcher->sequence().Flags();
        int n = 0;
        while (n < static_cast<int>(f.size()) && f[static_cast<std::size_t>(n)])
            ++n;
        return n;
    }

    platform::TDateTime m_now = Base;
    std::unique_ptr<ui::KeySequenceWatcher> m_watcher;
    int m_openings = 0;
};

TEST_F(WatcherTest, ANewWatcherWaitsForAKeyWithItsCreationMoment)
{
    EXPECT_EQ(Leading(), 0);
    EXPECT_EQ(m_watcher->sequence().LastKeyMoment(), Base);
    EXPECT_EQ(m_watcher->pollTimer->interval(), ui::WatchIntervalMs);
    EXPECT_FALSE(m_watcher->pollTimer->isActive());
}

TEST_F(WatcherTest, PollsOnlyWhileAKeyIsHeld)
{
    Press({'Q'});
    EXPECT_TRUE(m_watcher->pollTimer->isActive());
    m_watcher->poll();
    EXPECT_TRUE(m_watcher->pollTimer->isActive());
    Press({});
    m_watcher->poll();
    EXPECT_FALSE(m_watcher->pollTimer->isActive());
}

TEST_F(WatcherTest, ACompletedSequenceOpensTheMakerWindowAndPollingGoesOnAfterIt)
{
    TypeSequence(0);
    EXPECT_EQ(m_openings, 1);
    EXPECT_TRUE(m_watcher->pollTimer->isActive()) << "a key is still held after the window closed";
    Press({});
    m_watcher->poll();
    TypeSequence(3000);
    EXPECT_EQ(m_openings, 2);
}

TEST_F(WatcherTest, AfterAQuietSpellTheSkippedPollsStillApplyTheTimeOut)
{
    PollAt(0, {platform::VK_SHIFT, common::ArmingKey});
    PollAt(1000, {Key(1)});
    Press({});
    m_watcher->poll();
    ASSERT_EQ(Leading(), 2);
    ASSERT_FALSE(m_watcher->pollTimer->isActive());

    m_now = Base + platform::MsSpan(6500);
    Press({Key(2)});
    EXPECT_EQ(Leading(), 0) << "cleared as a poll in the quiet spell would have";
    m_watcher->poll();
    EXPECT_EQ(Leading(), 0);
}

TEST_F(WatcherTest, AKeyHeldPastFiveSecondsKeepsTheSequenceAlive)
{
    PollAt(0, {platform::VK_SHIFT, common::ArmingKey});
    for (double at = 1000; at <= 12000; at += 1000)
        PollAt(at, {Key(1)});
    EXPECT_EQ(Leading(), 2);
    PollAt(16500, {Key(2)});
    EXPECT_EQ(Leading(), 3);
}

}  // namespace
