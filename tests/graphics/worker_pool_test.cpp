/*
 * Tests the row-band worker pool: how many workers it chooses, how it cuts a row range into
 * contiguous bands, and how run_job hands a registered job kind to each band. Each pool test first
 * registers a handler under a numeric kind, then optionally starts workers, then calls run_job
 * with a parameter value and a row count. Band handlers report back through pointers held in that
 * value. Results are checked against a serial pass, per-row visit counters or atomic tallies, so a
 * band that runs twice or not at all shows up.
 */
#include "graphics/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "graphics/kernel_dispatch.hpp"

namespace qalen::graphics {
namespace {

// The processor count is clamped to at least one worker and, in these cases, at most four; the
// single flag forces one worker whatever the count.
TEST(WorkerPool, WorkerCount) {
    struct Case {
        int processors;
        bool single;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{0, false, 1},
                                           {1, false, 1},
                                           {2, false, 2},
                                           {4, false, 4},
                                           {64, false, 4},
                                           {64, true, 1},
                                           {-3, false, 1}})
        EXPECT_EQ(choose_worker_count(c.processors, c.single), c.expected) << c.processors << " " << c.single;
}

// For every worker count and every row total up to 50, the bands taken in worker order must start
// at row 0, never run backwards, and end exactly at the row total.
TEST(WorkerPool, BandsAreDisjointAndCoverEveryRow) {
    for (int workers = 1; workers <= kMaxWorkers; ++workers)
        for (std::int64_t rows = 0; rows <= 50; ++rows) {
            // next carries the end of the previous band, so equality with the following band's
            // first row proves there is neither a gap nor an overlap.
            std::int64_t next = 0;
            for (int i = 0; i < workers; ++i) {
                const RowBand band = band_of(i, workers, rows);
                EXPECT_EQ(band.first, next) << workers << " workers, " << rows << " rows, band " << i;
                EXPECT_LE(band.first, band.end);
                next = band.end;
            }
            EXPECT_EQ(next, rows) << workers << " workers";
        }
    // Four workers sharing three rows: the first gets none.
    std::vector<std::int64_t> sizes;
    // With more workers than rows the short bands come first: 3 rows over 4 workers gives sizes 0,
    // 1, 1, 1.
    for (int i = 0; i < 4; ++i) sizes.push_back(band_of(i, 4, 3).end - band_of(i, 4, 3).first);
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{0, 1, 1, 1}));
}

// A layer drawn over a canvas with a real kernel, row by row.
struct DrawRows {
    // The buffers and counters are held as pointers, so every band handler writes into the same
    // images and counters whatever copy of the job it receives.
    const std::vector<std::uint32_t>* src;
    std::vector<std::uint32_t>* dst;
    std::size_t width;
    RowKernel kernel;
    std::vector<std::atomic<int>>* visits;  // how often each row was drawn
};

// Draws only the rows of its own band, each starting at row × width; for example, row 2 of a
// 61-pixel-wide image starts at element 122.
void draw_band(const DrawRows& job, const RowBand& band) {
    const BlendParams params{256, nullptr};
    for (std::int64_t row = band.first; row < band.end; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row) * job.width;
        job.kernel(job.dst->data() + offset, job.src->data() + offset, nullptr, job.width, params);
        // Atomic per-row counter, since bands run on different threads; the test expects exactly
        // one visit per row.
        ++(*job.visits)[static_cast<std::size_t>(row)];
    }
}

// Random source and canvas (fixed seed 7, so repeatable) are blended once serially to give the
// expected picture, then again through the pool at each worker count; every split must give
// identical pixels.
TEST(WorkerPool, SamePictureWithAnyWorkerCount) {
    constexpr std::size_t kWidth = 61, kRows = 37;
    std::mt19937 random(7);
    std::vector<std::uint32_t> src(kWidth * kRows), canvas(kWidth * kRows);
    for (auto& p : src) p = random();
    for (auto& p : canvas) p = random();
    const KernelSet kernels;
    const RowKernel kernel = kernels.select_kernel(KernelVariant::Alpha, kBlendMultiply, 256);

    std::vector<std::uint32_t> expected = canvas;
    const BlendParams params{256, nullptr};
    for (std::size_t row = 0; row < kRows; ++row)
        kernel(expected.data() + row * kWidth, src.data() + row * kWidth, nullptr, kWidth, params);

    for (int workers = 1; workers <= kMaxWorkers; ++workers) {
        WorkerPool pool;
        // Kind 103 is registered before the workers start, the order every pool test here follows.
        pool.register_kind<DrawRows>(103, draw_band);
        pool.start_workers(workers);
        EXPECT_EQ(pool.worker_count(), workers);
        std::vector<std::uint32_t> dst = canvas;
        // Fresh counters for each pass, so a row drawn twice within one pass is not hidden by an
        // earlier pass.
        std::vector<std::atomic<int>> visits(kRows);
        pool.run_job(103, DrawRows{&src, &dst, kWidth, kernel, &visits}, kRows);
        EXPECT_EQ(dst, expected) << workers << " workers";
        for (std::size_t row = 0; row < kRows; ++row) EXPECT_EQ(visits[row].load(), 1) << "row " << row;
    }
}

struct Count {
    std::atomic<int>* bands;
    std::atomic<std::int64_t>* rows;
};

// Counts one call per band and adds the band's height, so the tallies show how many bands ran and
// whether their rows add up to the job's total.
void count_band(const Count& job, const RowBand& band) {
    ++*job.bands;
    *job.rows += band.end - band.first;
}

// One pool is started 20 times with worker counts cycling through 1 to kMaxWorkers, and between
// starts it is stopped once, twice or not at all.
TEST(WorkerPool, StartsAndStopsRepeatedly) {
    WorkerPool pool;
    pool.register_kind<Count>(41, count_band);
    for (int round = 0; round < 20; ++round) {
        // 1000 rows is more than any worker count here, so every band is non-empty and each job
        // calls the handler once per worker.
        const int workers = round % kMaxWorkers + 1;
        pool.start_workers(workers);
        EXPECT_EQ(pool.worker_count(), workers);
        std::atomic<int> bands = 0;
        std::atomic<std::int64_t> rows = 0;
        pool.run_job(41, Count{&bands, &rows}, 1000);
        pool.run_job(41, Count{&bands, &rows}, 1000);
        EXPECT_EQ(bands.load(), 2 * workers);
        EXPECT_EQ(rows.load(), 2000);
        // Rounds 1, 5, 7 and so on skip both stops, so start_workers must also accept a pool that
        // is still running and take the new count.
        if (round % 2 == 0) pool.stop_workers();
        if (round % 3 == 0) pool.stop_workers();  // a second stop is harmless
    }
    pool.stop_workers();
    EXPECT_EQ(pool.worker_count(), 0);
}

TEST(WorkerPool, OnlyNonEmptyBandsRun) {
    WorkerPool pool;
    pool.register_kind<Count>(11, count_band);
    pool.start_workers(4);
    std::atomic<int> bands = 0;
    std::atomic<std::int64_t> rows = 0;
    // Four workers over three rows: the empty band is never handed to the handler, so only three
    // calls arrive.
    pool.run_job(11, Count{&bands, &rows}, 3);
    EXPECT_EQ(bands.load(), 3);
    EXPECT_EQ(rows.load(), 3);
    // A zero-row job calls the handler not at all.
    pool.run_job(11, Count{&bands, &rows}, 0);
    EXPECT_EQ(bands.load(), 3);
}

TEST(WorkerPool, WithoutWorkersAJobRunsHereAsOneBand) {
    WorkerPool pool;
    std::vector<RowBand> seen;
    pool.register_kind<int>(21, [&](const int& value, const RowBand& band) {
        EXPECT_EQ(value, 5);
        seen.push_back(band);
    });
    // No start_workers call was made, so the whole range 0 to 9 comes back as a single band,
    // numbered worker 0 of 1.
    pool.run_job(21, 5, 9);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 0);
    EXPECT_EQ(seen[0].end, 9);
    EXPECT_EQ(seen[0].worker, 0);
    EXPECT_EQ(seen[0].workerCount, 1);
}

TEST(WorkerPool, RefusesUnknownKindsAndWrongParameters) {
    WorkerPool pool;
    pool.start_workers(2);
    // An unregistered kind is refused with invalid_argument.
    EXPECT_THROW(pool.run_job(1000, 1, 4), std::invalid_argument);
    pool.register_kind<int>(1000, [](const int&, const RowBand&) {});
    EXPECT_TRUE(pool.has_kind(1000));
    EXPECT_FALSE(pool.has_kind(1001));
    // The kind was registered for int, so a double parameter is refused the same way; the matching
    // int then runs normally.
    EXPECT_THROW(pool.run_job(1000, 1.5, 4), std::invalid_argument);
    EXPECT_NO_THROW(pool.run_job(1000, 1, 4));
}

TEST(WorkerPool, AHandlerFailureReachesTheCallerAndThePoolGoesOn) {
    WorkerPool pool;
    // Throws only in the band holding failingRow; with 9 rows over 3 workers, row 5 lies in
    // exactly one band.
    pool.register_kind<int>(104, [](const int& failingRow, const RowBand& band) {
        if (band.first <= failingRow && failingRow < band.end) throw std::runtime_error("band failed");
    });
    pool.start_workers(3);
    // The exception raised inside a band comes out of run_job in the caller.
    EXPECT_THROW(pool.run_job(104, 5, 9), std::runtime_error);
    // Row -1 lies in no band, so this job completes, which shows the pool still works after the
    // failure.
    EXPECT_NO_THROW(pool.run_job(104, -1, 9));
}

}  // namespace
}  // namespace qalen::graphics
