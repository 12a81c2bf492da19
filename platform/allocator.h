// The C library's allocator set for many threads that allocate and free a lot at once.
#pragma once

namespace platform {

// glibc gives each thread an arena of its own that grows a few pages at a time (an mprotect a
// step, each taking the process's memory map from every other thread's page faults) and is given
// back as soon as its top is free (an madvise, a TLB shoot-down on every CPU the process runs on):
// 15 workers answering a batch made some 150 such calls a run, and the frees alone of a run's
// answers took over a millisecond. This lets the arenas grow in large steps and keep what they
// have; the memory is the process's until it ends. Elsewhere, nothing.
void keep_freed_memory();

}  // namespace platform
