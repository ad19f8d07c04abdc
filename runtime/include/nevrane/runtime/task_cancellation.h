#pragma once
// Cooperative task cancellation: a per-thread current task record and the cancellation point.
#include <atomic>
#include <cstdint>

namespace nevrane {

// Raised at a cancellation point when the running task was asked to stop. Deliberately not a
// std::exception, so the program's standard handlers do not swallow it.
class kelm_task_cancelled {};

struct task_record {
    std::uint8_t cancel_requested = 0;           // set by whoever wants the task stopped
    std::atomic<std::uint8_t> cancelled{0};      // set by the task when it honours the request
};

// The task the calling thread runs, or nullptr.
task_record* current_task() noexcept;

// Installs task as the calling thread's current task for the scope of the guard.
class current_task_scope {
public:
    explicit current_task_scope(task_record* task) noexcept;
    ~current_task_scope();
    current_task_scope(const current_task_scope&) = delete;
    current_task_scope& operator=(const current_task_scope&) = delete;

private:
    task_record* previous_;
};

// Throws kelm_task_cancelled when the current task has a pending cancel request.
void cancellation_point();

}  // namespace nevrane
