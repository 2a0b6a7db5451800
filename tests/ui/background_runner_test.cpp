// The runner behind Find and Export: one job at a time, a newer job or a
// cancel drops what the older one still delivers, and nothing is waited for
// on the UI thread until the runner goes.
#include "ui/background_runner.h"

#include <QCoreApplication>

#include "tests/support/window_controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using pagewren::BackgroundRunner;
using pagewren::testing::eventually;

// Work that delivers `label` once started, then waits to be cancelled or
// let go, and delivers `label + 100` at its end.
struct HeldWork {
    std::atomic<bool> letGo{false};
    std::atomic<bool> sawCancel{false};
    std::vector<int>* delivered;

    auto job(int label)
    {
        return [this, label](const BackgroundRunner::Job& job) {
            job.deliver([this, label] { delivered->push_back(label); });
            while (!job.cancelled() && !letGo)
                QThread::msleep(1);
            sawCancel = job.cancelled().load();
            job.deliver([this, label] { delivered->push_back(label + 100); });
        };
    }
};

TEST(BackgroundRunnerTest, ANewerJobCancelsTheOlderAndOnlyItsOwnResultsArrive)
{
    std::vector<int> delivered;
    HeldWork older{.delivered = &delivered};
    HeldWork newer{.delivered = &delivered};
    BackgroundRunner runner;
    ASSERT_TRUE(runner.start(older.job(1)));
    ASSERT_TRUE(eventually([&] { return delivered == std::vector<int>{1}; }));
    EXPECT_TRUE(runner.busy());

    ASSERT_TRUE(runner.start(newer.job(2)));
    ASSERT_TRUE(eventually([&] { return older.sawCancel.load(); }))
        << "the older job was not told to stop";
    newer.letGo = true;
    ASSERT_TRUE(eventually([&] { return !runner.anyThreadBusy(); }));
    ASSERT_TRUE(eventually([&] { return delivered.size() == 3; }));
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 102})) << "the older job's end arrived";
    EXPECT_FALSE(newer.sawCancel);
    EXPECT_FALSE(runner.busy());
}

TEST(BackgroundRunnerTest, CancelDropsWhatIsStillDeliveredAndTheEndJoinsEveryThread)
{
    std::vector<int> delivered;
    HeldWork work{.delivered = &delivered};
    auto runner = std::make_unique<BackgroundRunner>();
    ASSERT_TRUE(runner->start(work.job(1)));
    ASSERT_TRUE(eventually([&] { return delivered == std::vector<int>{1}; }));
    runner->cancel();
    EXPECT_FALSE(runner->busy());
    ASSERT_TRUE(eventually([&] { return !runner->anyThreadBusy(); }));
    EXPECT_TRUE(work.sawCancel);
    EXPECT_EQ(delivered, std::vector<int>{1});

    // A job still at work when the runner goes is cancelled and joined: the
    // work has ended by the time the destructor returns, and its last
    // delivery never runs.
    HeldWork last{.delivered = &delivered};
    ASSERT_TRUE(runner->start(last.job(2)));
    ASSERT_TRUE(eventually([&] { return delivered.size() == 2; }));
    runner.reset();
    EXPECT_TRUE(last.sawCancel);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}

} // namespace
