/*
 * Checks cancellation within one thread, between a requesting thread and a pool worker, and across
 * 64 tasks sharing four workers. Each pool task installs its own record with a scope guard and
 * polls cancellation_point; the outcomes are read after the pool's destructor has joined the
 * workers.
 */
#include "nevrane/runtime/task_cancellation.h"
#include "nevrane/runtime/worker_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace nevrane {
namespace {

TEST(CancellationPoint, OnlyFiresForARequestedCurrentTask) {
    EXPECT_EQ(current_task(), nullptr);
    EXPECT_NO_THROW(cancellation_point());

    task_record task;
    {
        current_task_scope scope(&task);
        EXPECT_NO_THROW(cancellation_point());
        task.cancel_requested = 1;
        // Throwing does not clear the request, which the second thread's check below relies on.
        EXPECT_THROW(cancellation_point(), kelm_task_cancelled);
        EXPECT_EQ(task.cancelled.load(), 1);
    }
    EXPECT_EQ(current_task(), nullptr);

    // The slot is per thread: another thread sees no task.
    current_task_scope scope(&task);
    bool other_threw = false;
    std::thread other([&] {
        try {
            cancellation_point();
        } catch (const kelm_task_cancelled&) {
            other_threw = true;
        }
    });
    other.join();
    EXPECT_FALSE(other_threw);
}

TEST(CancellationPoint, AWorkerTaskHonoursARequestMadeOnAnotherThread) {
    task_record task;
    std::atomic<bool> running{false};
    std::atomic<bool> stopped_by_cancel{false};
    {
        // The pool's block ends before task and the flags do, so the worker cannot outlive what
        // its lambda refers to.
        worker_pool pool;
        pool.submit([&] {
            current_task_scope scope(&task);
            // Set once the scope is in place, so the request is made while the task is already
            // current.
            running.store(true);
            try {
                for (;;) {
                    cancellation_point();
                    std::this_thread::yield();
                }
            } catch (const kelm_task_cancelled&) {
                stopped_by_cancel.store(true);
            }
        });
        while (!running.load()) std::this_thread::yield();
        task.cancel_requested = 1;
        // The requesting thread sees the acknowledgement without joining the worker.
        while (task.cancelled.load() == 0) std::this_thread::yield();
    }
    // cancelled is set before the throw, so this flag may lag behind the wait above; leaving the
    // block joins the worker first.
    EXPECT_TRUE(stopped_by_cancel.load());
}

TEST(CancellationPoint, TasksRunningAtOnceEachSeeOnlyTheirOwnRecord) {
    constexpr int task_count = 64;
    std::array<task_record, task_count> records;
    std::array<std::atomic<int>, task_count> outcome{};  // 1 ran to the end, 2 cancelled, 3 wrong record
    for (int i = 0; i < task_count; i += 2) records[i].cancel_requested = 1;
    {
        // Four lies within the 2..4 clamp, so the 64 tasks share four threads.
        worker_pool pool(4, [](std::function<void()> body) { return std::thread(std::move(body)); });
        for (int i = 0; i < task_count; ++i) {
            // i is captured by value because the loop moves on while the task waits in the queue.
            pool.submit([&, i] {
                current_task_scope scope(&records[i]);
                for (int step = 0; step < 100; ++step) {
                    if (current_task() != &records[i]) {
                        outcome[i] = 3;
                        return;
                    }
                    try {
                        cancellation_point();
                    } catch (const kelm_task_cancelled&) {
                        outcome[i] = 2;
                        return;
                    }
                    std::this_thread::yield();
                }
                outcome[i] = 1;
            });
        }
    }
    for (int i = 0; i < task_count; ++i) {
        const bool requested = i % 2 == 0;
        // Even tasks stop at their first cancellation point: task 0 gives outcome 2 and cancelled
        // 1, while task 1 runs all 100 steps and gives 1 and 0.
        EXPECT_EQ(outcome[i].load(), requested ? 2 : 1) << "task " << i;
        EXPECT_EQ(records[i].cancelled.load(), requested ? 1 : 0) << "task " << i;
    }
}

}  // namespace
}  // namespace nevrane
