/*
 * Runs submitted tasks on two to four threads that share one queue, guarded by a mutex and a
 * condition variable. Workers take tasks from the front in order of submission. Shutdown sets a
 * flag, wakes every worker and joins them, and they leave only once the queue is empty.
 */
#include "nevrane/runtime/worker_pool.h"

#include <algorithm>
#include <utility>

namespace nevrane {

unsigned worker_pool::clamp_worker_count(unsigned reported) { return std::clamp(reported, 2u, 4u); }

worker_pool::worker_pool()
    : worker_pool(std::thread::hardware_concurrency(),
                  [](std::function<void()> body) { return std::thread(std::move(body)); }) {}

worker_pool::worker_pool(unsigned reported_hardware_threads, thread_starter starter) {
    const unsigned count = clamp_worker_count(reported_hardware_threads);
    // Reserving before any thread exists keeps push_back from reallocating, and so from throwing,
    // while a started thread is in hand.
    workers.reserve(count);
    try {
        for (unsigned i = 0; i < count; ++i) {
            workers.push_back(starter([this] { run_worker(); }));
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, and destroying a joinable
        // std::thread would terminate the program.
        stop_and_join();
        throw;
    }
}

worker_pool::~worker_pool() { stop_and_join(); }

void worker_pool::submit(task work) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(work));
    }
    wake.notify_one();
}

void worker_pool::run_worker() {
    for (;;) {
        task next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (stopping && tasks.empty()) return;
            next = std::move(tasks.front());
            tasks.pop_front();
        }
        // Runs without the lock, so other workers can fetch tasks meanwhile and a task may itself
        // call submit.
        next();
    }
}

void worker_pool::stop_and_join() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) {
        if (worker.joinable()) worker.join();
    }
    workers.clear();
}

}  // namespace nevrane
