// How many CPUs this process may run on: the count its workers default to everywhere (the batch,
// the area map, the library and the Python module), so a program started under a CPU mask
// (taskset, a container's cpuset) starts no more workers than it has CPUs.
#pragma once

namespace platform {

// The CPUs of the calling thread's affinity mask (sched_getaffinity), at least 1. Where the mask
// cannot be read, std::thread::hardware_concurrency(), else 1.
unsigned usable_cpus();

}  // namespace platform
