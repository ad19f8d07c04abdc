/*
 * Checks how many threads a pool starts, that destroying it drains the queue, and that a failed
 * thread start leaves no thread behind. The injected starter lets the tests pick the reported
 * hardware count and make a start fail.
 */
#include "nevrane/runtime/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>

namespace nevrane {
namespace {

worker_pool::thread_starter plain_starter() {
    return [](std::function<void()> body) { return std::thread(std::move(body)); };
}

TEST(WorkerPool, ClampsTheWorkerCount) {
    EXPECT_EQ(worker_pool(1, plain_starter()).worker_count(), 2u);
    EXPECT_EQ(worker_pool(0, plain_starter()).worker_count(), 2u);
    EXPECT_EQ(worker_pool(3, plain_starter()).worker_count(), 3u);
    EXPECT_EQ(worker_pool(16, plain_starter()).worker_count(), 4u);
}

TEST(WorkerPool, RunsEveryQueuedTaskBeforeDestruction) {
    std::atomic<int> done{0};
    {
        // The inner scope destroys the pool before the count is read; the destructor joins the
        // workers, so no task can still be running then.
        worker_pool pool;
        for (int i = 0; i < 1000; ++i) pool.submit([&done] { done.fetch_add(1); });
    }
    EXPECT_EQ(done.load(), 1000);
}

TEST(WorkerPool, FailedStartJoinsTheWorkersAlreadyStarted) {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    auto failing_third = [&](std::function<void()> body) {
        // The constructor calls the starter one worker at a time, so the third call sees 2 and
        // throws.
        if (started.load() == 2)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        started.fetch_add(1);
        return std::thread([body = std::move(body), &finished] {
            body();
            finished.fetch_add(1);
        });
    };
    EXPECT_THROW(worker_pool(4, failing_third), std::system_error);
    // Both started workers ran to their end before the error reached us.
    EXPECT_EQ(finished.load(), 2);
}

}  // namespace
}  // namespace nevrane
