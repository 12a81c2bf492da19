// The crew's threads: started in a tree, each kept to a CPU of its own, parked on an atomic
// between jobs.
#include "predict/crew.h"

#include <algorithm>
#include <thread>

#include "platform/cpus.h"
#include "platform/thread_stacks.h"

namespace {

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

unsigned child(unsigned k, unsigned which) { return 2 * k + 1 + which; }

template <class T>
void spin_then_wait(const std::atomic<T>& flag, T old) {
    // About 50 us of spinning: longer than a share's hand-over, far shorter than any share.
    constexpr int SPINS = 2000;
    for (int s = 0; s < SPINS; ++s) {
        if (flag.load(std::memory_order_acquire) != old) return;
        relax();
    }
    while (flag.load(std::memory_order_acquire) == old) flag.wait(old, std::memory_order_acquire);
}

}  // namespace

void wait_while(const std::atomic<unsigned>& flag, unsigned old) { spin_then_wait(flag, old); }
void wait_while(const std::atomic<std::size_t>& flag, std::size_t old) { spin_then_wait(flag, old); }

Crew::Crew(unsigned members, bool bind) : members_(members == 0 ? 1 : members), member_(members_) {
    // Each thread its own CPU of the mask, the caller's left to the caller, when the crew takes
    // every CPU the process may use (the batch's default): the system's placement kept new threads
    // waiting on their starter's CPU for milliseconds. A smaller crew is placed by the system, so
    // two runs given --threads 7 each on one machine do not share the same seven CPUs.
    std::vector<int> cpus = bind && members_ > 1 ? platform::usable_cpu_list() : std::vector<int>{};
    if (cpus.size() == members_) {
        const auto mine = std::find(cpus.begin(), cpus.end(), platform::current_cpu());
        if (mine != cpus.end()) std::rotate(cpus.begin(), mine, mine + 1);
        for (unsigned k = 1; k < members_; ++k) member_[k].cpu = cpus[k];
    }
    for (unsigned k = 1; k < members_; ++k) member_[k].crew = this;
    if (members_ > 1) stacks_ = platform::take_thread_stacks(members_ - 1);
    start_children(0);
}

Crew::~Crew() {
    if (!ended_) {
        ending_ = true;
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
    }
    // Every thread joined here, in order, once its starter has made its handle.
    for (unsigned k = 1; k < members_; ++k) {
        while (member_[k].made.load(std::memory_order_acquire) == 0) member_[k].made.wait(0);
        if (member_[k].started) pthread_join(member_[k].thread, nullptr);
    }
    platform::give_back_thread_stacks(stacks_);
}

// Member c and those it would have started have no thread: their shares go to c's starter.
void Crew::mark_unstarted(unsigned c) {
    if (c >= members_) return;
    member_[c].started = false;
    member_[c].made.store(1, std::memory_order_release);
    member_[c].made.notify_all();
    mark_unstarted(child(c, 0));
    mark_unstarted(child(c, 1));
}

void Crew::start_children(unsigned k) {
    for (unsigned which = 0; which < 2; ++which) {
        const unsigned c = child(k, which);
        if (c >= members_) break;
        pthread_attr_t attr;
        bool made = pthread_attr_init(&attr) == 0;
        if (made && c - 1 < stacks_.size() && stacks_[c - 1] != nullptr)
            made = pthread_attr_setstack(&attr, stacks_[c - 1], platform::THREAD_STACK_BYTES) == 0;
        made = made && pthread_create(&member_[c].thread, &attr, &Crew::thread_main, &member_[c]) == 0;
        pthread_attr_destroy(&attr);
        if (!made) {
            mark_unstarted(c);
            continue;
        }
        // Moved to its own CPU by its starter, before it first runs wherever the system put it.
        if (member_[c].cpu >= 0) platform::bind_thread_to_cpu(member_[c].thread, member_[c].cpu);
        member_[c].started = true;
        member_[c].made.store(1, std::memory_order_release);
        member_[c].made.notify_all();
    }
    // A new thread left to the system may be queued on its starter's CPU and wait there as long as
    // the starter keeps it, while other CPUs idle (seen for milliseconds on a virtual machine whose
    // scheduler packs threads onto few CPUs): the starter sleeps until such a thread runs, so it
    // moves on. One given its own CPU cannot be queued on the starter's.
    for (unsigned which = 0; which < 2; ++which) {
        const unsigned c = child(k, which);
        if (c >= members_ || !member_[c].started) continue;
        if (member_[c].cpu >= 0) continue;
        while (member_[c].running.load(std::memory_order_acquire) == 0) member_[c].running.wait(0);
    }
}

void* Crew::thread_main(void* member) {
    Member& m = *static_cast<Member*>(member);
    m.crew->member_main(static_cast<unsigned>(&m - m.crew->member_.data()));
    return nullptr;
}

void Crew::member_main(unsigned k) {
    member_[k].running.store(1, std::memory_order_release);
    member_[k].running.notify_all();
    start_children(k);
    unsigned seen = 0;
    for (;;) {
        wait_while(generation_, seen);
        seen = generation_.load(std::memory_order_acquire);
        if (ending_) break;
        const bool last = last_;
        run_share(k);
        if (last) break;
    }
}

// Member k's share, and those of the members it could not start (and theirs).
void Crew::run_share(unsigned k) {
    try {
        (*job_)(k);
    } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock_);
        if (!failure_) failure_ = std::current_exception();
    }
    for (unsigned which = 0; which < 2; ++which) {
        const unsigned c = child(k, which);
        if (c < members_ && !member_[c].started) run_share(c);
    }
    if (k != 0 && remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining_.notify_all();
}

void Crew::run(const std::function<void(unsigned)>& job, bool last) {
    if (ended_) {
        for (unsigned k = 0; k < members_; ++k) job(k);
        return;
    }
    job_ = &job;
    last_ = last;
    ended_ = last;
    failure_ = nullptr;
    remaining_.store(members_ - 1, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    run_share(0);
    for (unsigned left = remaining_.load(std::memory_order_acquire); left != 0;
         left = remaining_.load(std::memory_order_acquire))
        wait_while(remaining_, left);
    if (failure_) std::rethrow_exception(failure_);
}
