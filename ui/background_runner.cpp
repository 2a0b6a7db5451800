#include "ui/background_runner.h"

#include <algorithm>

namespace pagewren {

BackgroundRunner::Job::~Job() = default;

void BackgroundRunner::Job::deliver(std::function<void()> onUiThread) const
{
    // Dropped by Qt when the runner is gone by the time it would run.
    QMetaObject::invokeMethod(
        runner_,
        [runner = runner_, number = number_, onUiThread = std::move(onUiThread)] {
            if (runner->isCurrent(number))
                onUiThread();
        },
        Qt::QueuedConnection);
}

BackgroundRunner::BackgroundRunner(QObject* parent) : QObject(parent) {}

BackgroundRunner::~BackgroundRunner()
{
    cancel();
    for (const auto& job : stopping_)
        job->thread_->wait();
}

bool BackgroundRunner::start(std::function<void(Job& job)> work)
{
    cancel();
    reapDone();
    std::unique_ptr<Job> job(new Job(*this, ++jobsStarted_));
    Job& started = *job;
    started.thread_.reset(QThread::create([&started, work = std::move(work)] {
        work(started);
        started.done_ = true;
    }));
    // Reaped once done; the signal comes after everything the work delivered.
    connect(started.thread_.get(), &QThread::finished, this, &BackgroundRunner::reapDone);
    started.thread_->start();
    if (!started.thread_->isRunning() && !started.thread_->isFinished())
        return false; // the system made no thread
    current_ = std::move(job);
    return true;
}

void BackgroundRunner::cancel()
{
    if (!current_)
        return;
    // The work notices between two steps; its thread is joined once done,
    // so that the UI thread never waits for it.
    current_->cancel_ = true;
    stopping_.push_back(std::move(current_));
}

bool BackgroundRunner::busy() const
{
    return current_ && !current_->done_;
}

bool BackgroundRunner::anyThreadBusy() const
{
    return busy() || std::any_of(stopping_.begin(), stopping_.end(),
                                 [](const std::unique_ptr<Job>& job) { return !job->done_; });
}

void BackgroundRunner::reapDone()
{
    std::erase_if(stopping_, [](const std::unique_ptr<Job>& job) {
        if (!job->done_)
            return false;
        job->thread_->wait();
        return true;
    });
}

bool BackgroundRunner::isCurrent(unsigned number) const
{
    return current_ && current_->number_ == number && !current_->cancel_;
}

} // namespace pagewren
