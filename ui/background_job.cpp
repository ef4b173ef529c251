#include "ui/background_job.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace ui {

// What a job's thread reaches its owner through: the owner's receiver until
// the owner goes, then nothing.
struct BackgroundJob::Link {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

BackgroundJob::BackgroundJob(std::shared_ptr<Link> link) : m_link(std::move(link)) {}

void BackgroundJob::cancel() { m_cancel = true; }

void BackgroundJob::post(std::function<void()> action)
{
    if (isCancelled())
        return;
    const std::lock_guard lock(m_link->mutex);
    if (QObject* receiver = m_link->receiver)
        QMetaObject::invokeMethod(
            receiver,
            [job = shared_from_this(), action = std::move(action)] {
                // Cancelled between posting and now: dropped. Both happen on
                // this thread, so nothing slips through after cancel().
                if (!job->isCancelled())
                    action();
            },
            Qt::QueuedConnection);
}

BackgroundJobs::BackgroundJobs() : m_link(std::make_shared<BackgroundJob::Link>()) { m_link->receiver = &m_receiver; }

BackgroundJobs::~BackgroundJobs()
{
    {
        // No job posts from here on; what they posted before goes with
        // m_receiver.
        const std::lock_guard lock(m_link->mutex);
        m_link->receiver = nullptr;
    }
    for (const std::weak_ptr<BackgroundJob>& job : m_jobs)
        if (const std::shared_ptr<BackgroundJob> running = job.lock())
            running->cancel();
}

std::shared_ptr<BackgroundJob> BackgroundJobs::start(std::function<void(BackgroundJob& job)> work)
{
    std::erase_if(m_jobs, [](const std::weak_ptr<BackgroundJob>& job) { return job.expired(); });
    auto job = std::make_shared<BackgroundJob>(m_link);
    m_jobs.push_back(job);
    // Detached: nobody ever waits for it. It holds the job and the work.
    std::thread([job, work = std::move(work)] { work(*job); }).detach();
    return job;
}

}  // namespace ui
