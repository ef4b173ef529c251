#pragma once
// Work on threads of their own that nobody ever waits for. The owner starts
// a job, may cancel it and forget it, and may go away at any moment, however
// long the job still takes to notice. What a job posts back runs on the
// owner's thread, and only while the owner lives and has not cancelled that
// job: once cancel() returns, or the owner is gone, nothing more of the job
// arrives, not even what it posted just before.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

namespace ui {

class BackgroundJob : public std::enable_shared_from_this<BackgroundJob> {
public:
    struct Link;
    explicit BackgroundJob(std::shared_ptr<Link> link);

    // From the owner's thread.
    void cancel();
    bool isCancelled() const { return m_cancel.load(); }
    // The flag cancel() raises, for work that checks it between pieces.
    const std::atomic<bool>* cancelFlag() const { return &m_cancel; }

    // From the job's thread: action runs later on the owner's thread,
    // unless the owner has gone or cancelled the job by then.
    void post(std::function<void()> action);

private:
    std::shared_ptr<Link> m_link;
    std::atomic<bool> m_cancel = false;
};

// The owner's side. It lives on the owner's thread and is destroyed there;
// a window holds it as a member.
class BackgroundJobs {
public:
    BackgroundJobs();
    // Cancels the jobs still running; whatever they post reaches nobody.
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Runs work on a detached thread. The job keeps what work captures;
    // work touches the owner only through job.post().
    std::shared_ptr<BackgroundJob> start(std::function<void(BackgroundJob& job)> work);

private:
    // What posted actions are queued on: they go with it.
    QObject m_receiver;
    std::shared_ptr<BackgroundJob::Link> m_link;
    std::vector<std::weak_ptr<BackgroundJob>> m_jobs;
};

}  // namespace ui
