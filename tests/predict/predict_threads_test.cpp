// The workers a run starts: skyhop-predict --batch under a one-CPU mask starts one, --threads N
// starts N, and without either one a CPU the process may run on; the count is read from the
// running program's /proc/PID/task while it waits for its first line.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cpus.h"

namespace {

const std::string PROGRAM = std::string(SKYHOP_BINARY_DIR) + "/skyhop-predict";

// The lowest CPU of this thread's mask.
int first_cpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) return cpu;
    return 0;
}

std::size_t task_count(pid_t pid) {
    std::error_code ec;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    return n;
}

// The batch started with `extra` flags (on one CPU when one_cpu), its standard input a pipe left
// open after its header row: the threads it holds once its own header is written and its workers wait on that pipe.
std::size_t batch_threads(const std::vector<std::string>& extra, bool one_cpu) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return 0;
    std::vector<std::string> args = {PROGRAM, "--batch", "-",        "--date", "06-01",
                                     "--ssn", "100",     "--method", "1",      "--all-sea"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int cpu = first_cpu();
    const pid_t pid = fork();
    if (pid == 0) {
        if (one_cpu) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
        }
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The input's header row sets its form; the output's comes before the workers start; a worker count that has
    // stopped changing for a while after it is the count.
    constexpr char HEADER[] = "id,home,dx\n";
    if (write(in[1], HEADER, sizeof HEADER - 1) != static_cast<ssize_t>(sizeof HEADER - 1)) ADD_FAILURE() << "write";
    pollfd p{out[0], POLLIN, 0};
    std::size_t count = 0;
    if (poll(&p, 1, 10000) == 1) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t stable = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5) && stable < 20) {
            const std::size_t now = task_count(pid);
            stable = now == count ? stable + 1 : 0;
            count = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    close(in[1]);  // the input ends: the batch finishes
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return count;
}

TEST(PredictThreads, UsableCpusFollowTheMask) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(platform::usable_cpus(), static_cast<unsigned>(CPU_COUNT(&before)));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first_cpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(platform::usable_cpus(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

// The program's main thread and its workers.
TEST(PredictThreads, BatchStartsOneWorkerACpuItMayRunOn) {
    EXPECT_EQ(batch_threads({}, true), 2u) << "under a one-CPU mask";
    EXPECT_EQ(batch_threads({"--threads", "3"}, true), 4u) << "--threads 3 under a one-CPU mask";
    EXPECT_EQ(batch_threads({}, false), 1 + platform::usable_cpus()) << "without a mask";
}

}  // namespace
