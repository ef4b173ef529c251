#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "ui/background_job.h"

namespace {

// Steps a job and the test wait for each other at: the job passes a step
// once the test has opened it, the test waits until the job has reached it.
// Held by both through a shared pointer, so the job may end after the test.
struct Steps {
    std::mutex mutex;
    std::condition_variable changed;
    int opened = 0;
    int reached = 0;
    std::atomic<bool> sawCancel = false;

    // From the job: reached, and waits to be let on unless this is the end.
    void reach(int step, bool waits = true)
    {
        std::unique_lock lock(mutex);
        reached = step;
        changed.notify_all();
        if (waits)
            changed.wait(lock, [&] { return opened >= step; });
    }
    // From the test.
    void waitReached(int step)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reached >= step; });
    }
    void open(int step)
    {
        const std::lock_guard lock(mutex);
        opened = step;
        changed.notify_all();
    }
};

// What reached the owner's thread, and whether any of it came on another.
struct Delivered {
    std::vector<int> values;
    bool offThread = false;

    void add(int value)
    {
        values.push_back(value);
        offThread = offThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
};

// Proves the events posted so far have been handled: a post made after
// them by a job of its own has arrived.
void handlePostedSoFar()
{
    bool arrived = false;
    ui::BackgroundJobs jobs;
    jobs.start([&arrived](ui::BackgroundJob& job) { job.post([&arrived] { arrived = true; }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived; }, 20000));
}

TEST(BackgroundJob, PostsArriveInOrderOnTheOwnersThread)
{
    Delivered delivered;
    ui::BackgroundJobs jobs;
    jobs.start([&delivered](ui::BackgroundJob& job) {
        for (int i = 1; i <= 500; ++i)
            job.post([&delivered, i] { delivered.add(i); });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.values.size() == 500; }, 20000));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(delivered.values[i], i + 1);
    EXPECT_FALSE(delivered.offThread);
}

TEST(BackgroundJob, NothingOfACancelledJobArrives)
{
    ui::BackgroundJobs jobs;
    auto delivered = std::make_shared<Delivered>();
    auto steps = std::make_shared<Steps>();
    const std::shared_ptr<ui::BackgroundJob> job = jobs.start([delivered, steps](ui::BackgroundJob& job) {
        job.post([delivered] { delivered->add(1); });
        steps->reach(1);
        steps->sawCancel = job.isCancelled() && job.cancelFlag()->load();
        job.post([delivered] { delivered->add(2); });
        steps->reach(2, false);
    });
    // Posted but not yet handled when the job is cancelled: dropped too.
    steps->waitReached(1);
    job->cancel();
    steps->open(1);
    steps->waitReached(2);
    EXPECT_TRUE(steps->sawCancel);
    handlePostedSoFar();
    EXPECT_EQ(delivered->values, std::vector<int>());
}

TEST(BackgroundJob, AnOwnerGoneBeforeItsJobEndsGetsNothingAndCancelsIt)
{
    auto jobs = std::make_unique<ui::BackgroundJobs>();
    auto delivered = std::make_shared<Delivered>();
    auto steps = std::make_shared<Steps>();
    // Forgotten at once, as a window forgets a job it need not cancel.
    jobs->start([delivered, steps](ui::BackgroundJob& job) {
        job.post([delivered] { delivered->add(1); });
        steps->reach(1);
        steps->sawCancel = job.isCancelled();
        job.post([delivered] { delivered->add(2); });
        steps->reach(2, false);
    });
    steps->waitReached(1);
    jobs.reset();
    steps->open(1);
    steps->waitReached(2);
    EXPECT_TRUE(steps->sawCancel);
    handlePostedSoFar();
    EXPECT_EQ(delivered->values, std::vector<int>());
}

TEST(BackgroundJob, OneJobCancelledLeavesTheOthersAlone)
{
    ui::BackgroundJobs jobs;
    auto delivered = std::make_shared<Delivered>();
    auto steps = std::make_shared<Steps>();
    const std::shared_ptr<ui::BackgroundJob> cancelled = jobs.start([delivered, steps](ui::BackgroundJob& job) {
        steps->reach(1);
        job.post([delivered] { delivered->add(1); });
        steps->reach(2, false);
    });
    steps->waitReached(1);
    cancelled->cancel();
    steps->open(1);
    steps->waitReached(2);
    jobs.start([delivered](ui::BackgroundJob& job) { job.post([delivered] { delivered->add(2); }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered->values.empty(); }, 20000));
    EXPECT_EQ(delivered->values, std::vector<int>({2}));
}

}  // namespace
