// A small pool of worker threads that share row-banded jobs: composition draws, `.qcg` halves, scalers and
// the filtered resize. The subsystem that owns a job kind registers it with its handler; the pool knows
// nothing of what the kinds do.
//
// One job at a time: run_job hands the same job to every worker, each with its own band of rows
// [i * rows / n, (i + 1) * rows / n), and returns when all are done. Bands are disjoint and cover every row,
// so a job whose rows are independent gives the same result with any number of workers. While a job runs,
// its handler may read anything the caller set up before and write only its own rows; the caller does
// nothing until run_job returns, so no other locking is needed.
//
// The pool is a plain object: its owner starts it, runs jobs from one thread at a time, and stops it (the
// destructor stops it too). Handlers must not call run_job.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <typeindex>
#include <vector>

namespace qalen::graphics {

inline constexpr int kMaxWorkers = 4;

// How many workers to run: one per processor, 1 to 4; `single` (a user setting) forces one.
int choose_worker_count(int processors, bool single);

// The rows [first, end) of one worker's band.
struct RowBand {
    std::int64_t first = 0;
    std::int64_t end = 0;
    int worker = 0;       // 0-based index of the worker running the band
    int workerCount = 1;  // how many bands the job was split into
};
RowBand band_of(int worker, int workerCount, std::int64_t rows);

class WorkerPool {
  public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Starts `count` workers (clamped to 1..4), stopping any running ones first. If the system refuses a
    // thread, the pool runs with those it got; with none, jobs run on the calling thread as one band.
    void start_workers(int count);
    // Ends and joins every worker. Harmless when none run.
    void stop_workers();
    // Workers running now (0 before start and after stop).
    int worker_count() const;

    // Registers (or replaces) the handler of `kind`. The handler runs once for each non-empty band, on a
    // worker thread, with the parameters the caller of run_job passed. Register before running jobs of the
    // kind, from the thread that runs jobs.
    template <class Parameters>
    void register_kind(int kind, std::function<void(const Parameters&, const RowBand&)> handler) {
        register_erased(kind, typeid(Parameters),
                        [handler = std::move(handler)](const void* parameters, const RowBand& band) {
                            handler(*static_cast<const Parameters*>(parameters), band);
                        });
    }
    bool has_kind(int kind) const;

    // Runs a job of `kind` over `rows` rows and waits for every band. Throws std::invalid_argument for a kind
    // that is not registered or registered with other parameters, and rethrows the first exception a
    // handler threw (after every band has ended). With no workers running, the job runs here as one band.
    template <class Parameters>
    void run_job(int kind, const Parameters& parameters, std::int64_t rows) {
        run_erased(kind, typeid(Parameters), &parameters, rows);
    }

  private:
    using ErasedHandler = std::function<void(const void*, const RowBand&)>;
    struct Kind {
        std::type_index parameters;
        ErasedHandler handler;
    };
    // The job block every worker reads once it is woken for a new generation.
    struct Job {
        const ErasedHandler* handler = nullptr;
        const void* parameters = nullptr;
        std::int64_t rows = 0;
        int bands = 1;
    };

    void register_erased(int kind, std::type_index parameters, ErasedHandler handler);
    void run_erased(int kind, std::type_index parameters, const void* data, std::int64_t rows);
    void worker_loop(int index, std::uint64_t seenGeneration);

    std::map<int, Kind> kinds_;
    std::mutex jobMutex_;  // one job, start or stop at a time
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
    Job job_;
    std::uint64_t generation_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

}  // namespace qalen::graphics
