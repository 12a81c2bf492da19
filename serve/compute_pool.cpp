// The compute pool and the gate (see compute_pool.h).
#include "serve/compute_pool.h"

#include <system_error>

#include "serve/service.h"

namespace serve {

ComputePool::ComputePool(unsigned threads) {
    const unsigned wanted = threads > 0 ? threads : 1;
    workers_.reserve(wanted);
    for (unsigned t = 0; t < wanted; ++t) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // run() still completes on the threads started
        }
    }
    if (workers_.empty()) workers_.emplace_back([this] { work(); });  // a last try; throws when refused
}

ComputePool::~ComputePool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void ComputePool::run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    Batch batch;
    batch.task = &task;
    batch.count = count;
    std::unique_lock lock(mutex_);
    queue_.push_back(&batch);
    lock.unlock();
    if (count == 1)
        ready_.notify_one();
    else
        ready_.notify_all();
    lock.lock();
    batch.finished.wait(lock, [&] { return batch.done == batch.count; });
    if (batch.fault) std::rethrow_exception(batch.fault);
}

void ComputePool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left
        Batch* batch = queue_.front();
        const int index = batch->next++;
        if (batch->next == batch->count) queue_.pop_front();  // every task of it started
        lock.unlock();
        std::exception_ptr fault;
        try {
            (*batch->task)(index);
        } catch (...) {
            fault = std::current_exception();
        }
        lock.lock();
        if (fault && !batch->fault) batch->fault = fault;
        // The waiting caller owns the batch: it may return as soon as done reaches count, so the
        // notice is given under the lock, before anything of the batch is touched again.
        if (++batch->done == batch->count) batch->finished.notify_all();
    }
}

void Gate::enter() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return free_ > 0; });
    --free_;
}

void Gate::leave() {
    {
        const std::lock_guard lock(mutex_);
        ++free_;
    }
    opened_.notify_one();
}

AreaResult service_area(const Service& service, const PathQuery& query, real step_deg) {
    ComputePool* pool = service.compute.get();
    if (pool == nullptr) return predict_area(query, sea_lookup_of(service.sea_mask), step_deg);
    // A few shares a thread, so a slow row (a long path's many hops) does not hold up the rest.
    constexpr int SHARES_PER_THREAD = 2;
    return predict_area_shared(query, sea_lookup_of(service.sea_mask), step_deg,
                               static_cast<int>(pool->size()) * SHARES_PER_THREAD,
                               [pool](int shares, const AreaShare& share) { pool->run(shares, share); });
}

void service_run(const Service& service, int count, const std::function<void(int)>& task) {
    if (service.compute) {
        service.compute->run(count, task);
        return;
    }
    for (int i = 0; i < count; ++i) task(i);
}

}  // namespace serve
