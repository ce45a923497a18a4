/*
 * Runs the registered row-band handlers on a set of worker threads. `run_erased` publishes a `Job`
 * under `mutex_`, bumps `generation_` and waits on `finished_` until `pending_` reaches zero. Each
 * `worker_loop` waits on `wake_` for a new generation or for `stopping_`, takes its band from
 * `band_of`, runs the handler with the lock released, then decrements `pending_`. `jobMutex_`
 * keeps jobs, start, stop and registration from overlapping. The first exception any band throws
 * is stored in `failure_` and rethrown on the calling thread.
 */
#include "graphics/worker_pool.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace qalen::graphics {

int choose_worker_count(int processors, bool single) {
    // For example, 8 processors give 4 workers, and 0 processors give 1.
    return single ? 1 : std::clamp(processors, 1, kMaxWorkers);
}

RowBand band_of(int worker, int workerCount, std::int64_t rows) {
    // Band edges use integer division. With 10 rows and 4 workers the bands are [0,2), [2,5),
    // [5,7) and [7,10).
    return {worker * rows / workerCount, (worker + 1) * rows / workerCount, worker, workerCount};
}

WorkerPool::~WorkerPool() {
    stop_workers();
}

void WorkerPool::start_workers(int count) {
    // Called before taking `jobMutex_`, because `stop_workers` locks that same non-recursive mutex
    // itself.
    stop_workers();
    const std::lock_guard job(jobMutex_);
    count = std::clamp(count, 1, kMaxWorkers);
    std::uint64_t generation;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = false;
        // New workers start from the current generation, so they wait for the next job instead of
        // running the last one again.
        generation = generation_;
    }
    for (int i = 0; i < count; ++i) {
        try {
            threads_.emplace_back(&WorkerPool::worker_loop, this, i, generation);
        } catch (const std::system_error&) {
            break;  // run with the workers already started
        }
    }
}

void WorkerPool::stop_workers() {
    const std::lock_guard job(jobMutex_);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joining happens with `mutex_` released, so each worker can take it, see `stopping_` and
    // return.
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

int WorkerPool::worker_count() const {
    return static_cast<int>(threads_.size());
}

bool WorkerPool::has_kind(int kind) const {
    return kinds_.contains(kind);
}

void WorkerPool::register_erased(int kind, std::type_index parameters, ErasedHandler handler) {
    const std::lock_guard job(jobMutex_);
    kinds_.insert_or_assign(kind, Kind{parameters, std::move(handler)});
}

void WorkerPool::run_erased(int kind, std::type_index parameters, const void* data, std::int64_t rows) {
    const std::lock_guard job(jobMutex_);
    const auto found = kinds_.find(kind);
    if (found == kinds_.end())
        throw std::invalid_argument("worker pool: no handler for job kind " + std::to_string(kind));
    if (found->second.parameters != parameters)
        throw std::invalid_argument("worker pool: wrong parameters for job kind " + std::to_string(kind));
    // With zero or negative rows no band exists, so the handler is never called.
    if (rows <= 0) return;
    const ErasedHandler& handler = found->second.handler;

    if (threads_.empty()) {
        // With no threads running, the whole job runs here as the single band [0, rows).
        handler(data, band_of(0, 1, rows));
        return;
    }
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        job_ = Job{&handler, data, rows, static_cast<int>(threads_.size())};
        // Every worker decrements `pending_`, including those whose band is empty, so the count
        // starts at the full number of threads.
        pending_ = static_cast<int>(threads_.size());
        failure_ = nullptr;
        ++generation_;
        wake_.notify_all();
        finished_.wait(lock, [&] { return pending_ == 0; });
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

void WorkerPool::worker_loop(int index, std::uint64_t seenGeneration) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seenGeneration; });
        if (stopping_) return;
        seenGeneration = generation_;
        const Job job = job_;
        const RowBand band = band_of(index, job.bands, job.rows);
        lock.unlock();
        std::exception_ptr failure;
        // When there are fewer rows than workers some bands are empty. With 2 rows and 4 workers,
        // the workers with indexes 0 and 2 get empty bands and skip the handler.
        if (band.first < band.end) {
            try {
                (*job.handler)(job.parameters, band);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        // Only the first failure is kept; later ones are dropped.
        if (failure && !failure_) failure_ = failure;
        // The last worker to finish wakes the caller waiting in `run_erased`.
        if (--pending_ == 0) finished_.notify_one();
    }
}

}  // namespace qalen::graphics
