#pragma once
// A few threads that draw the parts of one picture at once. A stage drawn whole at a
// large scale (the first frame of a screen, a cross-fade) is mostly filling and
// compositing millions of pixels, which splits cleanly into strips of rows; on several
// cores those strips take a fraction of the time one core needs.
//
// run() hands out jobs by index to the calling thread and to the workers, each job to
// one of them, and returns once every job has finished. A job learns which worker runs
// it (0 is the calling thread), and one worker runs one job at a time, so whatever a
// job uses that belongs to its worker (its painters) is never used by two jobs at once.
// Between runs the workers sleep: a still screen costs nothing.
//
// When a job throws, the jobs not yet started are skipped and run() throws the first
// exception on the calling thread once the others have finished. Where the system will
// not start a thread, the set has fewer workers; with one, everything runs on the caller.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

class DrawWorkers {
  public:
    using Job = std::function<void(std::size_t job, int worker)>;

    // Up to `count` workers, the calling thread included (at least 1).
    explicit DrawWorkers(int count);
    ~DrawWorkers();
    DrawWorkers(const DrawWorkers&) = delete;
    DrawWorkers& operator=(const DrawWorkers&) = delete;

    int count() const { return static_cast<int>(threads_.size()) + 1; }

    // Runs job(0) to job(jobs - 1); not for use from two threads at once.
    void run(std::size_t jobs, const Job& job);

    // The workers to use when none are asked for: the machine's cores, at most 8 (past
    // that the strips are too thin to pay for waking a thread).
    static int machineCount();

  private:
    void work(int worker);
    // Takes and runs jobs until none is left or one has failed.
    void runJobs(int worker);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const Job* job_ = nullptr;
    std::size_t jobs_ = 0;
    std::size_t nextJob_ = 0;
    std::size_t running_ = 0;  // workers inside runJobs
    std::exception_ptr failure_;
    unsigned long long round_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace render
