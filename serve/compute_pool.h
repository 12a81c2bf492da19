// The server's one compute pool: a fixed number of threads that every request's prediction work
// runs on, so the threads the process runs, and the work done at once, are bounded whatever the
// number of connections. Each map request once started an area prediction on every core from
// each connection's thread, and one more thread per reply to compress its night map.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace serve {

class ComputePool {
  public:
    // threads: 0 counts as 1. Should the system refuse a thread, the pool runs on those it got.
    explicit ComputePool(unsigned threads);
    ComputePool(const ComputePool&) = delete;
    ComputePool& operator=(const ComputePool&) = delete;
    ~ComputePool();  // finishes the work queued, then joins

    unsigned size() const { return static_cast<unsigned>(workers_.size()); }
    // Calls task(0) .. task(count - 1), each once, on the pool's threads, and returns when all have
    // returned; the calling thread only waits. A task must not call run() itself (the pool's
    // threads would wait on each other). The first exception a task throws is thrown here, after
    // the other tasks have run.
    void run(int count, const std::function<void(int)>& task);

  private:
    struct Batch {
        const std::function<void(int)>* task = nullptr;
        int count = 0, next = 0, done = 0;
        std::exception_ptr fault;
        std::condition_variable finished;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Batch*> queue_;  // batches with tasks still to start, oldest first
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// A counting gate: at most `slots` holders at once, the rest wait in turn. The map replies hold
// one while each is made, so the memory of the maps made at once is bounded.
class Gate {
  public:
    explicit Gate(unsigned slots) : free_(slots > 0 ? slots : 1) {}
    void enter();
    void leave();

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    unsigned free_;
};

// One of a gate's places, held from construction to destruction (whatever leaves the scope: a
// reply made or an exception); no gate, no wait.
class GatePass {
  public:
    explicit GatePass(Gate* gate) : gate_(gate) {
        if (gate_ != nullptr) gate_->enter();
    }
    ~GatePass() {
        if (gate_ != nullptr) gate_->leave();
    }
    GatePass(const GatePass&) = delete;
    GatePass& operator=(const GatePass&) = delete;

  private:
    Gate* gate_;
};

}  // namespace serve
