// The process's worker stacks (thread_stacks.h): a free list under a lock, grown a mapping at a
// time.
#include "platform/thread_stacks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

namespace platform {

namespace {

struct Stacks {
    std::mutex lock;
    std::vector<void*> free;
};

Stacks& stacks() {
    static Stacks s;
    return s;
}

std::size_t page_bytes() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace

std::vector<void*> take_thread_stacks(std::size_t count) {
    std::vector<void*> taken;
    taken.reserve(count);
    Stacks& s = stacks();
    const std::lock_guard<std::mutex> hold(s.lock);
    while (taken.size() < count && !s.free.empty()) {
        taken.push_back(s.free.back());
        s.free.pop_back();
    }
    const std::size_t missing = count - taken.size();
    if (missing == 0) return taken;
    // The missing ones in one mapping, each with its guard page below it.
    const std::size_t guard = page_bytes();
    const std::size_t each = THREAD_STACK_BYTES + guard;
    void* at = mmap(nullptr, missing * each, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    for (std::size_t k = 0; k < missing; ++k) {
        char* base = at == MAP_FAILED ? nullptr : static_cast<char*>(at) + k * each;
        // A stack whose guard cannot be set is not handed out: the thread takes the system's.
        taken.push_back(base != nullptr && mprotect(base, guard, PROT_NONE) == 0 ? base + guard : nullptr);
    }
    return taken;
}

void give_back_thread_stacks(const std::vector<void*>& given) {
    Stacks& s = stacks();
    const std::lock_guard<std::mutex> hold(s.lock);
    for (void* stack : given)
        if (stack != nullptr) s.free.push_back(stack);
}

}  // namespace platform
