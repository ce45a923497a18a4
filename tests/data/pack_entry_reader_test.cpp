/*
 * Tests readPackEntry on entries of packs written by the qpfpack writer into the in-memory game
 * folder. The table test forges the writer input, builds the pack set, finds the entry, and only
 * then damages pack bytes or swaps support library functions, so the index is built from an intact
 * pack and only the read meets the fault. For each case it checks the return value, the output
 * bytes on success, and the single error report with its stop flag and text arguments. Two further
 * tests cover an unpacked size refused before any buffer is filled, and empty stored and zlib
 * entries.
 */
#include "data/pack_entry_reader.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/error_codes.hpp"
#include "base/hash.hpp"
#include "data/pack_fixture.hpp"

namespace qalen::data {
namespace {

using test::bytesOf;
using test::packFile;
using test::PackFixture;
using test::patternBytes;
using tools::qpfpack::EntryLayout;
using tools::qpfpack::Method;
using tools::qpfpack::PackFileInput;

// Writes little-endian: 0x01020304 lands as 04 03 02 01 at at..at+3, with no bounds check.
void putU32(Bytes& b, std::uint64_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each case writes one entry "a.bin" into "data.qpf", may damage the pack, then reads the entry.
struct CorruptCase {
    const char* what;
    // Changes the writer input before the pack is built, so the pack's own tables agree with it.
    std::function<void(PackFileInput&)> forge;
    // Runs after the entry was found and before the read, changing the pack in place or the
    // fixture's libraries.
    std::function<void(PackFixture&, Bytes& pack, const EntryLayout&)> damage;
    // Expected return of readPackEntry: 0 on success, -2 or -3 for the failures listed below.
    int result;
    int error;  // 0: none reported
};

TEST(PackEntryReader, CorruptPackTable) {
    // Varies block by block, so a single flipped byte changes the checksum of exactly one block.
    const Bytes content = patternBytes(5000);
    auto none = [](PackFileInput&) {};
    auto intact = [](PackFixture&, Bytes&, const EntryLayout&) {};
    auto stored = [](PackFileInput& f) { f.method = Method::Stored; };
    auto zlib = [](PackFileInput& f) { f.method = Method::Zlib; };
    // Offsets are relative to the entry's stored data, so the flip lands inside the entry whatever
    // the header size.
    auto flipData = [](std::uint64_t at) {
        return [at](PackFixture&, Bytes& pack, const EntryLayout& e) { pack[e.dataOffset + at] ^= 0x44; };
    };
    // The two flips are 1997 bytes apart; the case expects them to fall in two different blocks,
    // which the read may not repair.
    auto flipTwoBlocks = [](PackFixture&, Bytes& pack, const EntryLayout& e) {
        pack[e.dataOffset + 3] ^= 1;
        pack[e.dataOffset + 2000] ^= 1;
    };
    // The field is a byte offset into the entry's info record.
    auto setInfo = [](std::size_t field, std::uint32_t v) {
        return [field, v](PackFixture&, Bytes& pack, const EntryLayout& e) {
            putU32(pack, e.infoOffset + field, v);
        };
    };
    // Byte offsets of the info record fields as these cases use them: byte 0 holds the method, the
    // data offset's high word sits 4 bytes past kOffset.
    const std::size_t kUnpacked = 1, kStored = 5, kOffset = 9;
    const CorruptCase cases[] = {
        {"stored, intact", stored, intact, 0, 0},
        {"zlib, intact", zlib, intact, 0, 0},
        {"stored, one flipped byte is repaired", stored, flipData(4321), 0, 0},
        {"zlib, one flipped byte is repaired", zlib, flipData(7), 0, 0},
        {"zlib, damage that overruns the output is repaired", zlib,
         [](PackFixture& fx, Bytes& pack, const EntryLayout& e) {
             // Hashing the intact stored stream before the flip lets the wrapped decompressor tell
             // intact input from damaged input.
             std::uint32_t good = murmurHash2(pack.data() + e.dataOffset, e.storedSize);
             pack[e.dataOffset + 7] ^= 0x44;
             auto real = fx.libs.zlibDecompress;
             // The wrapper makes any stream other than the intact one fail with a buffer error, so
             // success needs the reader to repair the data before decompressing.
             fx.libs.zlibDecompress = [real, good](std::uint8_t* d, std::size_t& n, const std::uint8_t* s,
                                                   std::size_t length) {
                 return murmurHash2(s, length) == good ? real(d, n, s, length) : kZlibBufferError;
             };
         },
         0, 0},
        {"stored, two damaged blocks", stored, flipTwoBlocks, -2, error_code::kDamagedPackEntry},
        {"stored, no recovery data",
         [](PackFileInput& f) {
             f.method = Method::Stored;
             f.recovery = false;
         },
         flipData(10), -2, error_code::kDamagedPackEntry},
        {"zlib, garbage stream with a matching checksum",
         [](PackFileInput& f) {
             f.method = Method::Zlib;
             f.storedBytes = bytesOf("this is not a zlib stream at all");
         },
         intact, -2, error_code::kDamagedPackEntry},
        {"zlib, unpacked size too small",
         [](PackFileInput& f) {
             f.method = Method::Zlib;
             f.unpackedSize = 4999;
         },
         intact, -2, error_code::kExpandBufferTooSmall},
        {"zlib, unpacked size larger than the stream",
         [](PackFileInput& f) {
             f.method = Method::Zlib;
             f.unpackedSize = 5001;
         },
         intact, -2, error_code::kDamagedPackEntry},
        {"zlib, unpacked size beyond any stream", zlib, setInfo(kUnpacked, 0xFFFFFFFF), -2,
         error_code::kDamagedPackEntry},
        {"stored, sizes disagree", stored, setInfo(kUnpacked, 4000), -2, error_code::kDamagedPackEntry},
        {"stored, both sizes 4 GiB", stored,
         [](PackFixture&, Bytes& pack, const EntryLayout& e) {
             // Both size fields at their 32-bit maximum still agree with each other, so the reader
             // must catch them by size alone.
             putU32(pack, e.infoOffset + 1, 0xFFFFFFFF);
             putU32(pack, e.infoOffset + 5, 0xFFFFFFFF);
         },
         -2, error_code::kDamagedPackEntry},
        {"data offset past the end", stored, setInfo(kOffset, 0x7FFFFFFF), -2, error_code::kDamagedPackEntry},
        {"data offset high word", stored, setInfo(kOffset + 4, 1), -2, error_code::kDamagedPackEntry},
        {"stored size past the end", zlib, setInfo(kStored, 0x10000000), -2, error_code::kDamagedPackEntry},
        {"pack cut inside the data", stored,
         [](PackFixture&, Bytes& pack, const EntryLayout& e) { pack.resize(e.dataOffset + 100); }, -2,
         error_code::kDamagedPackEntry},
        {"pack cut inside the recovery record", stored,
         [](PackFixture&, Bytes& pack, const EntryLayout& e) {
             // The recovery record is cut 9 bytes in and a data byte flipped, so the read needs
             // the record it cannot fully read.
             pack.resize(e.recordOffset + 9);
             pack[e.dataOffset] ^= 1;
         },
         -2, error_code::kDamagedPackEntry},
        {"unknown method", none,
         [](PackFixture&, Bytes& pack, const EntryLayout& e) { pack[e.infoOffset] = 2; }, -3,
         error_code::kPackOpen},
        {"pack removed after the index was built", none,
         [](PackFixture& fx, Bytes&, const EntryLayout&) { fx.fs.unopenable.insert("/game/data.qpf"); }, -3,
         error_code::kPackOpen},
        {"zlib missing", zlib,
         [](PackFixture& fx, Bytes&, const EntryLayout&) { fx.libs.zlibDecompress = nullptr; }, -2,
         error_code::kExpandNoMemory},
        {"zlib out of memory", zlib,
         [](PackFixture& fx, Bytes&, const EntryLayout&) {
             fx.libs.zlibDecompress = [](std::uint8_t*, std::size_t&, const std::uint8_t*, std::size_t) {
                 return kZlibMemoryError;
             };
         },
         -2, error_code::kExpandNoMemory},
    };
    // Each case gets a fresh fixture, so libraries and fs switches changed by one case do not leak
    // into the next.
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.what);
        PackFixture fx;
        PackFileInput f = packFile("a.bin", content);
        c.forge(f);
        auto layout = fx.addPack("data.qpf", {f});
        ASSERT_EQ(fx.build(), 0);
        PackHit hit = findInPackSet(fx.fs, fx.codec, fx.packs, "a.bin");
        // Status 2 means the name was found in a pack.
        ASSERT_EQ(hit.status, 2);
        // packBytes returns the stored buffer itself, so the damage changes the file the reader
        // opens next.
        c.damage(fx, fx.packBytes("data.qpf"), layout[0]);
        Bytes out;
        EXPECT_EQ(readPackEntry(fx.fs, fx.errors, fx.libs, fx.packs.archives()[hit.pack],
                                hit.entryInfoPosition, "a.bin", out),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(out, content);
        }
        if (c.error == 0) {
            EXPECT_TRUE(fx.errors.reports.empty());
        } else {
            // Exactly one report is expected, and every failing case here must flag it as
            // stopping.
            ASSERT_EQ(fx.errors.codes(), std::vector<int>{c.error});
            EXPECT_TRUE(fx.errors.reports[0].stop);
        }
        if (c.error == error_code::kDamagedPackEntry) {
            // The reported pack path uses the registered ".\\" form with backslashes, not the host
            // path.
            EXPECT_EQ(test::textArg(fx.errors, 0), ".\\data.qpf");
            EXPECT_EQ(test::textArg(fx.errors, 1), "a.bin");
        }
    }
}

// The stored stream is 2200000 bytes and the claimed size 0x80000000, so the size passes as a
// possible expansion; the read still returns -3 with kFileNoMemory and leaves out empty.
TEST(PackEntryReader, HugeUnpackedSizeIsRefusedBeforeAllocating) {
    // A stream long enough that 2 GiB is a possible expansion: the size is still refused as too large to
    // hold.
    PackFixture fx;
    // The 10 data bytes do not matter: storedBytes below replaces the stream the writer stores.
    PackFileInput f = packFile("big.bin", Bytes(10));
    f.method = Method::Zlib;
    f.storedBytes = patternBytes(2200000);
    f.unpackedSize = 0x80000000;
    fx.addPack("data.qpf", {f});
    ASSERT_EQ(fx.build(), 0);
    Bytes out;
    EXPECT_EQ(fx.read("big.bin", out), -3);
    EXPECT_EQ(fx.errors.codes(), std::vector<int>{error_code::kFileNoMemory});
    EXPECT_TRUE(out.empty());
}

TEST(PackEntryReader, EmptyEntries) {
    PackFixture fx;
    fx.addPack("data.qpf", {packFile("s", {}, Method::Stored), packFile("z", {}, Method::Zlib)});
    ASSERT_EQ(fx.build(), 0);
    // Starting with one byte shows that a successful empty read clears the output instead of
    // leaving it.
    Bytes out{1};
    EXPECT_EQ(fx.read("s", out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(fx.read("z", out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(fx.errors.reports.empty());
}

}  // namespace
}  // namespace qalen::data
