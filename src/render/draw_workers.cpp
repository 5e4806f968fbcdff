/*
 * Hands out the job indices of one run through a counter under one mutex, to the calling thread as
 * worker 0 and to each started thread. Threads sleep on wake_ until round_ changes and count
 * themselves in running_ while taking jobs. The last to finish wakes run(), which waits for
 * running_ to reach zero, then clears the job and rethrows the first failure.
 */
#include "draw_workers.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace render {

namespace {

constexpr int kMostWorkers = 8;

}  // namespace

DrawWorkers::DrawWorkers(int count) {
    for (int worker = 1; worker < count; ++worker) {
        try {
            threads_.emplace_back(&DrawWorkers::work, this, worker);
        } catch (const std::system_error&) {
            break;  // fewer workers: the jobs are shared among those there are
        }
    }
}

DrawWorkers::~DrawWorkers() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

int DrawWorkers::machineCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may give 0, which becomes 1, and 16 cores give 8. The min with 64 keeps
    // the cast to int in range.
    return std::clamp(static_cast<int>(std::min(cores, 64U)), 1, kMostWorkers);
}

void DrawWorkers::run(std::size_t jobs, const Job& job) {
    // With no threads or at most one job, the jobs run here as worker 0, and an exception leaves
    // run() at once.
    if (threads_.empty() || jobs <= 1) {
        for (std::size_t index = 0; index < jobs; ++index) {
            job(index, 0);
        }
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        jobs_ = jobs;
        nextJob_ = 0;
        failure_ = nullptr;
        ++round_;
    }
    wake_.notify_all();
    runJobs(0);
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
        // A worker that wakes late finds nothing left and never sees the job again.
        job_ = nullptr;
        jobs_ = 0;
        nextJob_ = 0;
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void DrawWorkers::work(int worker) {
    unsigned long long seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) {
            return;
        }
        seen = round_;
        // Counted while still holding the lock, so run() cannot see zero running while this thread
        // is about to take a job.
        ++running_;
        lock.unlock();
        runJobs(worker);
        lock.lock();
        if (--running_ == 0) {
            finished_.notify_all();
        }
    }
}

void DrawWorkers::runJobs(int worker) {
    while (true) {
        std::size_t index = 0;
        const Job* job = nullptr;
        {
            const std::lock_guard lock(mutex_);
            // After a failure no further job starts; those already running finish.
            if (failure_ || nextJob_ >= jobs_) {
                return;
            }
            index = nextJob_++;
            job = job_;
        }
        try {
            (*job)(index, worker);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
        }
    }
}

}  // namespace render
