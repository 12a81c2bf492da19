// How many CPUs this process may run on: the count its workers default to everywhere (the batch,
// the area map, the library and the Python module), so a program started under a CPU mask
// (taskset, a container's cpuset) starts no more workers than it has CPUs.
#pragma once

#include <pthread.h>
#include <vector>

namespace platform {

// The CPUs of the calling thread's affinity mask (sched_getaffinity), at least 1. Where the mask
// cannot be read, std::thread::hardware_concurrency(), else 1.
unsigned usable_cpus();

// The numbers of the CPUs in the calling thread's affinity mask, in order; empty where the mask
// cannot be read.
std::vector<int> usable_cpu_list();
// The CPU the calling thread runs on now, -1 where the system does not say.
int current_cpu();
// A thread kept to one CPU (pthread_setaffinity_np), moved there at once if it waits elsewhere;
// false where the system refuses.
bool bind_thread_to_cpu(pthread_t thread, int cpu);

}  // namespace platform
