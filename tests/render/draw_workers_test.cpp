#include "render/draw_workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using render::DrawWorkers;

// Every job runs once, and no worker runs two jobs at once (what a worker owns is used
// by one job at a time), however many workers and jobs there are.
TEST(DrawWorkers, RunsEveryJobOnceAndEachWorkerOneJobAtATime) {
    for (const int count : {1, 2, 5}) {
        DrawWorkers workers(count);
        ASSERT_EQ(workers.count(), count);
        for (const std::size_t jobs : {0U, 1U, 3U, 40U}) {
            std::vector<std::atomic<int>> runs(jobs);
            std::vector<std::atomic<int>> busy(static_cast<std::size_t>(count));
            std::atomic<bool> overlapped{false};
            std::set<int> seenWorkers;
            std::atomic<int> outOfRange{0};
            workers.run(jobs, [&](std::size_t job, int worker) {
                if (worker < 0 || worker >= count) {
                    ++outOfRange;
                    return;
                }
                if (busy[static_cast<std::size_t>(worker)].fetch_add(1) != 0) {
                    overlapped = true;
                }
                ++runs[job];
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --busy[static_cast<std::size_t>(worker)];
            });
            EXPECT_EQ(outOfRange, 0);
            EXPECT_FALSE(overlapped) << count << " workers, " << jobs << " jobs";
            for (std::size_t job = 0; job < jobs; ++job) {
                EXPECT_EQ(runs[job], 1) << "job " << job << " of " << jobs << " with " << count << " workers";
            }
        }
    }
}

// A job that throws: run() throws it on the caller once the others are done, and the
// workers go on serving later runs.
TEST(DrawWorkers, ThrowsAFailedJobsExceptionAndStaysUsable) {
    DrawWorkers workers(4);
    EXPECT_THROW(workers.run(16,
                             [&](std::size_t job, int) {
                                 if (job == 2) {
                                     throw std::runtime_error("no memory for a strip");
                                 }
                                 std::this_thread::sleep_for(std::chrono::microseconds(100));
                             }),
                 std::runtime_error);

    std::atomic<int> runs{0};
    workers.run(16, [&](std::size_t, int) { ++runs; });
    EXPECT_EQ(runs, 16);
}

// Many short runs in a row, as a window draws them: none is lost or left waiting.
TEST(DrawWorkers, KeepsUpWithManyShortRuns) {
    DrawWorkers workers(3);
    std::atomic<long> total{0};
    for (int round = 0; round < 2000; ++round) {
        workers.run(4, [&](std::size_t job, int) { total += static_cast<long>(job) + 1; });
    }
    EXPECT_EQ(total, 2000L * 10L);
}

}  // namespace
