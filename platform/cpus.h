// The processors this process may run on.
#pragma once

namespace platform {

// The CPUs of this process's affinity mask (sched_getaffinity: a container, taskset or a systemd
// CPUAffinity= may give fewer than the machine has), else the machine's count; at least 1.
unsigned usable_cpu_count();

}  // namespace platform
