/*
 * Keeps each thread's current task in a thread-local pointer, which nested scopes save and restore
 * and cancellation_point reads to decide whether to throw.
 */
#include "nevrane/runtime/task_cancellation.h"

namespace nevrane {
namespace {
thread_local task_record* current_task_slot = nullptr;
}

task_record* current_task() noexcept { return current_task_slot; }

current_task_scope::current_task_scope(task_record* task) noexcept : previous_(current_task_slot) {
    current_task_slot = task;
}

current_task_scope::~current_task_scope() { current_task_slot = previous_; }

void cancellation_point() {
    task_record* task = current_task_slot;
    if (task == nullptr || task->cancel_requested == 0) return;
    // Set before the throw, so another thread can see it while the task unwinds.
    task->cancelled.exchange(1);
    throw kelm_task_cancelled{};
}

}  // namespace nevrane
