#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace pagewren {

// Runs a window's slow work (a search, a count, an export) off the UI thread,
// one job at a time: a new job cancels the one before, whose results are then
// dropped. A cancelled job's thread is never waited for on the UI thread
// while it runs; it is joined once done, or by the destructor, which cancels
// the job in hand and joins every thread still at work.
//
// Threading: start(), cancel() and the queries are for the UI thread. The
// work runs on a thread Qt made (laying out printed pages needs one) and
// talks to the UI thread only through its Job.
class BackgroundRunner final : public QObject {
    Q_OBJECT
public:
    // What a job's work sees of its run.
    class Job {
    public:
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // Set when the job is cancelled or superseded; the work checks it
        // between two steps and ends early.
        const std::atomic<bool>& cancelled() const { return cancel_; }
        // Runs `onUiThread` on the UI thread later, unless the job was
        // cancelled by then or the runner is gone.
        void deliver(std::function<void()> onUiThread) const;

    private:
        friend class BackgroundRunner;
        Job(BackgroundRunner& runner, unsigned number) : runner_(&runner), number_(number) {}

        BackgroundRunner* runner_;
        unsigned number_;
        std::atomic<bool> cancel_{false};
        std::atomic<bool> done_{false};
        std::unique_ptr<QThread> thread_;
    };

    explicit BackgroundRunner(QObject* parent = nullptr);
    ~BackgroundRunner() override;

    // Cancels the job in hand and starts `work` on a thread of its own.
    // False when the system could not make a thread: nothing runs then.
    bool start(std::function<void(Job& job)> work);
    // Cancels the job in hand: whatever it still delivers is dropped.
    void cancel();
    // Whether the job in hand still runs.
    bool busy() const;
    // Whether any thread, the job in hand's or a cancelled one's, is at work.
    bool anyThreadBusy() const;

private:
    void reapDone();
    bool isCurrent(unsigned number) const;

    std::unique_ptr<Job> current_;
    std::vector<std::unique_ptr<Job>> stopping_;
    unsigned jobsStarted_ = 0;
};

} // namespace pagewren
