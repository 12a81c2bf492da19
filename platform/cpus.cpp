// The CPU count of the affinity mask. hardware_concurrency() counts the machine's CPUs, not the
// ones the process is allowed: under `taskset -c 0` on 15 cores it said 15, and the batch started
// 15 workers that took turns on one CPU.
#include "platform/cpus.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

namespace platform {

namespace {

using CpuSet = std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)>;

// The calling thread's affinity mask and the CPU count its set was made for; a null set where it
// cannot be read.
CpuSet affinity(int& cpus) {
    // A machine of more CPUs than a cpu_set_t holds (1024) needs a larger, allocated set.
    for (cpus = CPU_SETSIZE; cpus <= 1 << 16; cpus *= 4) {
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CpuSet set(CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set) break;
        CPU_ZERO_S(size, set.get());
        if (sched_getaffinity(0, size, set.get()) == 0) return set;
        if (errno != EINVAL) break;  // EINVAL: the kernel's mask is larger than this set
    }
    return {nullptr, [](cpu_set_t*) {}};
}

}  // namespace

unsigned usable_cpus() {
    int cpus = 0;
    if (const CpuSet set = affinity(cpus)) {
        const int count = CPU_COUNT_S(CPU_ALLOC_SIZE(cpus), set.get());
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? machine : 1;
}

std::vector<int> usable_cpu_list() {
    std::vector<int> list;
    int cpus = 0;
    if (const CpuSet set = affinity(cpus)) {
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        for (int c = 0; c < cpus; ++c)
            if (CPU_ISSET_S(static_cast<std::size_t>(c), size, set.get())) list.push_back(c);
    }
    return list;
}

int current_cpu() { return sched_getcpu(); }

bool bind_thread_to_cpu(pthread_t thread, int cpu) {
    if (cpu < 0 || cpu >= 1 << 16) return false;
    const int cpus = cpu + 1;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const CpuSet set(CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) return false;
    CPU_ZERO_S(size, set.get());
    CPU_SET_S(static_cast<std::size_t>(cpu), size, set.get());
    return pthread_setaffinity_np(thread, size, set.get()) == 0;
}

}  // namespace platform
