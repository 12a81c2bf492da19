// Stacks for worker threads, kept for the whole process: mapped once (a page below each that
// faults), handed out again once given back, never unmapped. The system's own stacks are each a
// mapping made as its thread starts, while the others start and fault their first pages, each
// taking the process's memory-map lock, and wiped as the thread ends; unmapping or wiping memory
// that threads on many CPUs have used is a TLB shoot-down on each of those CPUs, and on a virtual
// machine whose idle CPUs sleep that costs a fifth of a millisecond.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// The size of each stack: the system's default for a thread.
constexpr std::size_t THREAD_STACK_BYTES = std::size_t{8} * 1024 * 1024;

// count stacks (their lowest addresses), each THREAD_STACK_BYTES; those that could not be mapped
// are null, and their threads take the system's own.
std::vector<void*> take_thread_stacks(std::size_t count);
// Stacks from take_thread_stacks whose threads have ended; nulls are passed over.
void give_back_thread_stacks(const std::vector<void*>& stacks);

}  // namespace platform
