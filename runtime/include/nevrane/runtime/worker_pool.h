#pragma once
// A fixed set of worker threads draining one first-in first-out queue of tasks.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nevrane {

class worker_pool {
public:
    using task = std::function<void()>;
    // Starts one thread running the given body; may throw (std::system_error) like std::thread.
    using thread_starter = std::function<std::thread(std::function<void()>)>;

    // Starts hardware_concurrency() workers, clamped to 2..4.
    worker_pool();
    // Starts `reported_hardware_threads` clamped to 2..4 workers through starter. If a worker
    // cannot be started, the ones already running are stopped and joined before the error
    // propagates.
    worker_pool(unsigned reported_hardware_threads, thread_starter starter);
    // Runs every task still queued, then stops and joins the workers.
    ~worker_pool();

    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Appends at the back of the queue and wakes one worker.
    void submit(task work);

    std::size_t worker_count() const { return workers.size(); }
    static unsigned clamp_worker_count(unsigned reported_hardware_threads);

private:
    void run_worker();
    void stop_and_join();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<task> tasks;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace nevrane
