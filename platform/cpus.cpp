// The CPU count of the affinity mask. hardware_concurrency() counts the machine's CPUs, not the
// ones the process is allowed: under `taskset -c 0` on 15 cores it said 15, and the batch started
// 15 workers that took turns on one CPU.
#include "platform/cpus.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

namespace platform {

unsigned usable_cpus() {
    // A machine of more CPUs than a cpu_set_t holds (1024) needs a larger, allocated set.
    for (int cpus = CPU_SETSIZE; cpus <= 1 << 16; cpus *= 4) {
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set) break;
        CPU_ZERO_S(size, set.get());
        if (sched_getaffinity(0, size, set.get()) == 0) {
            const int count = CPU_COUNT_S(size, set.get());
            if (count > 0) return static_cast<unsigned>(count);
            break;
        }
        if (errno != EINVAL) break;  // EINVAL: the kernel's mask is larger than this set
    }
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? machine : 1;
}

}  // namespace platform
