// The server's one compute pool: every task of a batch runs once, no more tasks run at once than
// the pool has threads, and the real server under many map requests keeps its thread count to its
// options and answers each request as it is answered alone.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "serve/command.h"
#include "serve/compute_pool.h"
#include "serve/routes.h"
#include "serve_test_support.h"

namespace {

using namespace serve_test;

TEST(ComputePool, EachTaskRunsOnceAndNoMoreAtOnceThanItsThreads) {
    serve::ComputePool pool(3);
    ASSERT_EQ(pool.size(), 3U);
    std::atomic<int> running{0}, most{0};
    std::vector<std::atomic<int>> runs(400);
    std::vector<std::thread> callers;
    // Eight requests at once, each with its own batch, as the server's connection threads give them.
    for (int c = 0; c < 8; ++c)
        callers.emplace_back([&, c] {
            pool.run(50, [&, c](int i) {
                const int now = ++running;
                for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++runs[static_cast<std::size_t>(c) * 50 + static_cast<std::size_t>(i)];
                --running;
            });
        });
    for (std::thread& t : callers) t.join();
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "task " << i;
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(most.load(), 2) << "the tasks ran on the pool's threads, not one after another";
}

TEST(ComputePool, ATaskThatThrowsReachesItsCallerAfterTheOthersRan) {
    serve::ComputePool pool(2);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.run(10,
                          [&](int i) {
                              ++ran;
                              if (i == 3) throw std::runtime_error("no");
                          }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 10);
    pool.run(0, [](int) { FAIL() << "no task of an empty batch runs"; });
    int after = 0;
    pool.run(1, [&](int) { after = 1; });
    EXPECT_EQ(after, 1) << "the pool still runs after a fault";
}

int thread_count(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

// Each map request once started an area prediction on every core from its connection's thread and
// one more thread for its night map, whatever --threads said: 48 at once ran hundreds of threads.
TEST(ComputePool, ManyMapRequestsAtOnceKeepTheThreadsToTheOptionsAndEachAnswerRight) {
    const auto dir = data_folder("pool");
    constexpr int CONNECTION_THREADS = 6, COMPUTE_THREADS = 2;
    Program program;
    ASSERT_TRUE(program.start(dir, {"--listen", "127.0.0.1:0", "--threads", std::to_string(CONNECTION_THREADS),
                                    "--compute-threads", std::to_string(COMPUTE_THREADS)}))
        << program.first_line;
    auto target = [](int i) {
        const char* pages[] = {"fetchVOACAPArea.pl", "fetchVOACAP-MUF.pl", "fetchVOACAP-TOA.pl"};
        return std::string("/ham/HamClock/") + pages[i % 3] + "?YEAR=2026&MONTH=6&UTC=" + std::to_string(i % 24) +
               "&TXLAT=" + std::to_string(40 + i % 7) +
               "&TXLNG=-75&PATH=0&WATTS=100&WIDTH=660&HEIGHT=330&MHZ=" + (i % 3 == 1 ? "0.00" : "14.10") +
               "&TOA=3.0&MODE=19&SSN=90";
    };
    constexpr int REQUESTS = 48;
    std::vector<Reply> replies(REQUESTS);
    std::atomic<bool> done{false};
    std::atomic<int> most_threads{0};
    std::thread sampler([&] {
        while (!done) {
            most_threads = std::max(most_threads.load(), thread_count(program.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> clients;
    for (int i = 0; i < REQUESTS; ++i)
        clients.emplace_back([&, i] { replies[static_cast<std::size_t>(i)] = get(program.port, target(i)); });
    for (std::thread& c : clients) c.join();
    done = true;
    sampler.join();
    EXPECT_EQ(program.stop(), 0);

    // The connection threads, the pool, the main thread and the library's listening thread; a
    // small margin for what the library and the C library keep of their own.
    EXPECT_LE(most_threads.load(), CONNECTION_THREADS + COMPUTE_THREADS + 4);
    EXPECT_GT(most_threads.load(), 0);

    serve::Service alone;
    serve::load_service(alone, dir.string());
    serve::use_ccir_maps(alone, "");
    serve::ResponseCache none({0, 0});
    for (int i = 0; i < REQUESTS; ++i) {
        const Reply& r = replies[static_cast<std::size_t>(i)];
        ASSERT_EQ(r.status, 200) << target(i) << " " << r.status_line;
        ASSERT_TRUE(r.whole) << target(i);
        serve::Request request;
        int status = 0;
        std::string why;
        ASSERT_TRUE(serve::parse_request_head("GET " + target(i) + " HTTP/1.0\r\n\r\n", {}, request, status, why));
        EXPECT_TRUE(r.body == serve::route_request(alone, request, none).body) << target(i);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
