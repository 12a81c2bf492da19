// A fixed crew of worker threads for work split up front: started once (in a tree, each thread
// starting its own two, so the last is running after a few thread starts, not after all of them
// one after another), parked between jobs, and handed a job that each member runs on its own
// share. The caller is member 0 and works too.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

class Crew {
  public:
    // members: the caller and members - 1 threads (at least the caller). A thread that cannot be
    // started leaves its share, and those of the threads it would have started, to the member
    // that tried to start it. bind: each thread kept to a CPU of the process's mask other than
    // the caller's, when the crew has a member for each CPU of the mask.
    explicit Crew(unsigned members, bool bind = true);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    Crew(Crew&&) = delete;
    Crew& operator=(Crew&&) = delete;

    unsigned size() const { return members_; }
    // job(k) once for each k in [0, size()), job(0) on the calling thread; returns when every
    // share is done. The first exception a share threw is thrown here once all are done. last:
    // the threads end once their shares are done instead of waiting for another job (so the end
    // of the crew waits for no wake-up); a job after that runs every share on the caller.
    void run(const std::function<void(unsigned)>& job, bool last = false);

  private:
    struct alignas(64) Member {
        Crew* crew = nullptr;
        pthread_t thread{};
        bool started = false;              // written by the member's starter before either of them runs a share
        int cpu = -1;                      // the CPU the thread keeps to, -1 none
        std::atomic<unsigned> running{0};  // set by the member's thread once it runs
        std::atomic<unsigned> made{0};     // set by its starter once `thread` and `started` are written
    };
    void start_children(unsigned k);
    void mark_unstarted(unsigned c);
    static void* thread_main(void* member);
    void member_main(unsigned k);
    void run_share(unsigned k);

    unsigned members_;
    std::vector<Member> member_;
    std::vector<void*> stacks_;  // the process's stacks the threads run on (thread_stacks.h)
    const std::function<void(unsigned)>* job_ = nullptr;
    alignas(64) std::atomic<unsigned> generation_{0};  // bumped to hand out a job (or the end)
    alignas(64) std::atomic<unsigned> remaining_{0};   // shares of the job not yet done
    bool ending_ = false;                              // the threads are to end, with no job
    bool last_ = false;                                // the threads end after this job's shares
    bool ended_ = false;                               // the caller's view: a last job has been handed out
    std::mutex failure_lock_;
    std::exception_ptr failure_;
};

// Parks the caller until `flag` holds other than `old`: a short spin first (a job that follows
// at once costs no sleep and wake-up), then a sleep on the flag.
void wait_while(const std::atomic<unsigned>& flag, unsigned old);
void wait_while(const std::atomic<std::size_t>& flag, std::size_t old);
