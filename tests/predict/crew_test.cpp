// The batch's crew: every share of every job run once, on as many threads as asked (the caller
// one of them), whatever the count against the CPUs; a share's exception comes back to the
// caller once all are done; a job after the last still runs, on the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "predict/crew.h"

namespace {

TEST(Crew, EachShareOfEachJobRunsOnceOnItsOwnThread) {
    for (const unsigned members : {0u, 1u, 2u, 3u, 7u, 15u, 40u}) {
        for (const bool bind : {true, false}) {
            Crew crew(members, bind);
            const unsigned size = members == 0 ? 1 : members;
            ASSERT_EQ(crew.size(), size);
            const std::thread::id caller = std::this_thread::get_id();
            for (int job = 0; job < 3; ++job) {
                std::vector<std::atomic<int>> runs(size);
                std::mutex lock;
                std::set<std::thread::id> threads;
                crew.run(
                    [&](unsigned k) {
                        runs[k].fetch_add(1);
                        if (k == 0) {
                            EXPECT_EQ(std::this_thread::get_id(), caller);
                        }
                        const std::lock_guard<std::mutex> hold(lock);
                        threads.insert(std::this_thread::get_id());
                    },
                    job == 1);
                for (unsigned k = 0; k < size; ++k) EXPECT_EQ(runs[k].load(), 1) << members << " members, share " << k;
                // Before the last job every share has a thread of its own; after it, the caller runs them all.
                EXPECT_EQ(threads.size(), job <= 1 ? size : 1u) << members << " members, job " << job;
            }
        }
    }
}

TEST(Crew, AShareThatThrowsIsReportedOnceAllAreDone) {
    Crew crew(6);
    std::atomic<int> done{0};
    EXPECT_THROW(crew.run([&](unsigned k) {
        if (k == 3) throw std::runtime_error("share 3");
        done.fetch_add(1);
    }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 5);
    done = 0;
    crew.run([&](unsigned) { done.fetch_add(1); });  // the crew goes on
    EXPECT_EQ(done.load(), 6);
}

}  // namespace
