/*
 * Exercises DataFiles, which looks a requested data name up in its memory cache, a compiler table,
 * pack archives or the game folder, and then reads it. The Game fixture builds an in-memory host
 * folder and packs. Its start() constructs DataFiles, builds the pack set and only then applies
 * lookup settings. The tests cover search order by mode, name resolution with extension orders,
 * types recorded in packs, error reports, empty files, and the cache's groups with their 512-entry
 * limit.
 */
#include "data/data_files.hpp"

#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "data/pack_fixture.hpp"

namespace qalen::data {
namespace {

using test::bytesOf;
using test::cat;
using test::packFile;

// A game folder in memory; packs and folder files are added before start().
struct Game : test::PackFixture {
    // Maps engine names to host paths under the in-memory folder; start() builds DataFiles on top
    // of it.
    HostPathMapper paths{fs};
    // Stays empty until start(), so each test decides when DataFiles is constructed.
    std::optional<DataFiles> files;

    void addFile(const std::string& relative, std::string_view text) {
        fs.addFile("/game/" + relative, text);
    }
    // Returns buildPackSet's result for the caller to check. Settings are applied only after the
    // pack set exists, the same order the search-order test uses.
    int start(const LookupSettings& settings = {}) {
        fs.addFolder(kGame);
        paths.setGameFolder(HostPath(kGame));
        files.emplace(fs, paths, errors, libs, keys);
        int r = files->buildPackSet();
        files->setSettings(settings);
        return r;
    }
    // The text of a loaded file, or "<error CODE>" / "<failed>".
    std::string load(std::string_view name) {
        LookupResult result;
        // Counting reports before the call tells a reported failure apart from a silent one.
        std::size_t before = errors.reports.size();
        if (files->loadDataFile(result, name) != 0) {
            if (errors.reports.size() > before)
                return cat({"<error ", std::to_string(errors.reports.back().code), ">"});
            return "<failed>";
        }
        // A successful load must give a size that matches the bytes it returned.
        EXPECT_EQ(result.size, static_cast<std::int32_t>(result.data.size()));
        return std::string(result.data.begin(), result.data.end());
    }
};

TEST(DataFiles, SearchOrderByModeAndSwitches) {
    // Development has a plain pack without the config entry. Release adds the qvbin\qvcfg.qbn
    // entry. Appended places the pack behind an executable image instead of in the game folder.
    enum Mode { Development, Release, Appended };
    struct Case {
        Mode mode;
        bool folderFirstInDevelopment, folderFirstInRelease;
        const char* expected;
    };
    // Development follows only folderFirstInDevelopment and Release only folderFirstInRelease. An
    // appended archive is read from the pack whatever the switches say.
    const Case cases[] = {
        {Development, false, false, "pack"}, {Development, true, false, "folder"},
        {Development, false, true, "pack"},  {Release, false, false, "pack"},
        {Release, true, false, "pack"},      {Release, false, true, "folder"},
        {Appended, false, false, "pack"},    {Appended, true, true, "pack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " switches " << c.folderFirstInDevelopment
                                          << c.folderFirstInRelease);
        Game g;
        std::vector<tools::qpfpack::PackFileInput> entries{packFile("a.txt", bytesOf("pack"))};
        // The releaseMode() expectation below ties release mode to the presence of this config
        // entry.
        if (c.mode != Development) entries.push_back(packFile("qvbin\\qvcfg.qbn", bytesOf("cfg")));
        g.addFile("a.txt", "folder");
        if (c.mode == Appended) {
            auto built = tools::qpfpack::buildPack(entries, g.codec, g.libs);
            // "engine image" is 12 bytes long, which is the pack offset passed to setAppendedPack
            // below.
            Bytes exe = bytesOf("engine image");
            exe.insert(exe.end(), built.bytes.begin(), built.bytes.end());
            g.fs.addFile("/bin/qalen", exe);
        } else {
            g.addPack("data.qpf", entries);
        }
        LookupSettings settings;
        settings.folderFirstInDevelopment = c.folderFirstInDevelopment;
        settings.folderFirstInRelease = c.folderFirstInRelease;
        g.fs.addFolder("/game");
        g.paths.setGameFolder(HostPath("/game"));
        g.files.emplace(g.fs, g.paths, g.errors, g.libs, g.keys);
        // The appended pack is registered before buildPackSet builds the pack set.
        if (c.mode == Appended) g.files->setAppendedPack(HostPath("/bin/qalen"), 12, "z:\\bin\\qalen.exe");
        ASSERT_EQ(g.files->buildPackSet(), 0);
        g.files->setSettings(settings);
        EXPECT_EQ(g.files->releaseMode(), c.mode != Development);
        EXPECT_EQ(g.files->appendedArchive(), c.mode == Appended);
        EXPECT_EQ(g.load("a.txt"), c.expected);
    }
}

TEST(DataFiles, CacheAndCompilerTableComeFirst) {
    Game g;
    g.addPack("data.qpf", {packFile("a.txt", bytesOf("pack")), packFile("b.txt", bytesOf("pack b"))});
    g.addFile("a.txt", "folder");
    LookupSettings folderFirst;
    folderFirst.folderFirstInDevelopment = true;
    ASSERT_EQ(g.start(folderFirst), 0);
    // The file goes into cache group 2. Kind 9 takes the name without adding an extension, as in
    // the resolution cases.
    ASSERT_EQ(g.files->cacheAddFile(2, "A.TXT", 9), 0);  // caches the folder copy under its resolved name
    g.files->setSettings({});                            // packs first from now on
    EXPECT_EQ(g.load("a.txt"), "folder");                // the cache still wins over the pack
    LookupResult result;
    // findDataFile returns 4 for a cache hit, and the lookup ignores case.
    EXPECT_EQ(g.files->findDataFile(result, "a.TXT", false), 4);
    EXPECT_EQ(result.cacheGroup, 2);
    EXPECT_EQ(result.cacheIndex, 0);

    g.files->setCompilerFiles({{"B.txt", bytesOf("compiled")}});
    // A compiler-table hit returns 3 and is found ahead of the pack's own b.txt.
    EXPECT_EQ(g.files->findDataFile(result, "b.txt", true), 3);
    EXPECT_EQ(result.fileType, FileType::Unknown);
    EXPECT_EQ(g.load("b.txt"), "compiled");
}

TEST(DataFiles, ResolveNames) {
    struct Case {
        const char* requested;
        int kind;
        // For images, codes 1 and 2 select .png and .bmp. For sounds, 1 and 2 select .ogg and
        // .wav.
        std::array<std::uint8_t, 8> imageOrder;
        std::array<std::uint8_t, 4> soundOrder;
        int result;
        const char* resolved;
        FileType type;
    };
    // junk mixes 0, 9 and 200 with 2, so only the .bmp code is tried.
    const std::array<std::uint8_t, 8> pngBmp{1, 2}, bmpFirst{2, 1}, none{}, junk{0, 9, 200, 2},
        eighthOnly{0, 0, 0, 0, 0, 0, 0, 2};
    const std::array<std::uint8_t, 4> oggWav{1, 2}, wavOgg{2, 1}, thirdOnly{0, 0, 2};
    // Kind 0 tries image extensions, kind 1 sound extensions and kind 9 none, while kind 5 is
    // refused with -1. A name that already carries an accepted extension is used as given, and
    // foo.qcg gets .png appended. A failed search returns 1 and leaves the last name tried in
    // resolved; for example se\none.wav remains after both .ogg and .wav miss. Leading ./, :/, /
    // and surplus .. are dropped. A name ending in .., a drive prefix or a double slash fails
    // instead.
    const Case cases[] = {
        {"BG/../Chara/Face", 0, pngBmp, oggWav, 0, "chara\\face.png", FileType::Png},
        {"BG/../Chara/Face", 0, bmpFirst, oggWav, 0, "chara\\face.bmp", FileType::Bmp},
        {"chara\\only", 0, pngBmp, oggWav, 0, "chara\\only.bmp", FileType::Bmp},  // no .png: the next code
        {"chara\\only", 0, junk, oggWav, 0, "chara\\only.bmp", FileType::Bmp},    // unknown codes are skipped
        {"chara\\only", 0, none, oggWav, 1, "chara\\only", FileType::Unknown},
        {"chara\\only", 0, eighthOnly, oggWav, 1, "chara\\only",
         FileType::Unknown},  // only seven codes count
        {"Chara\\Face.PNG", 0, none, oggWav, 0, "chara\\face.png", FileType::Png},
        {"SE/Hit.WAV", 1, none, oggWav, 0, "se\\hit.wav", FileType::Wav},
        {"se/both", 1, pngBmp, oggWav, 0, "se\\both.ogg", FileType::Ogg},
        {"se/both", 1, pngBmp, wavOgg, 0, "se\\both.wav", FileType::Wav},
        {"se/hit", 1, pngBmp, oggWav, 0, "se\\hit.wav", FileType::Wav},  // tries .ogg, then .wav
        {"se/none", 1, pngBmp, oggWav, 1, "se\\none.wav", FileType::Unknown},
        {"se/hit", 1, pngBmp, thirdOnly, 1, "se\\hit", FileType::Unknown},  // only two codes count
        {"foo.qcg", 0, pngBmp, oggWav, 0, "foo.qcg.png", FileType::Png},
        {"./a/./b.txt", 9, none, oggWav, 0, "a\\b.txt", FileType::Unknown},
        {":/a/b.txt", 9, none, oggWav, 0, "a\\b.txt", FileType::Unknown},
        {"/a/b.txt", 9, none, oggWav, 0, "a\\b.txt", FileType::Unknown},
        {"../../a/b.txt", 9, none, oggWav, 0, "a\\b.txt", FileType::Unknown},
        {"\x95\x5C/x.txt", 9, none, oggWav, 0, "\x95\x5C\\x.txt",
         FileType::Unknown},                                                      // 5C stays a trail byte
        {"\x83\x41.TXT", 9, none, oggWav, 0, "\x83\x41.txt", FileType::Unknown},  // trail 41 is not folded
        {"a/..", 9, none, oggWav, 1, "a\\..", FileType::Unknown},
        {"c:/etc/passwd", 9, none, oggWav, 1, "c:\\etc\\passwd", FileType::Unknown},
        {"//etc/passwd", 9, none, oggWav, 1, "\\etc\\passwd", FileType::Unknown},
        {"a.txt", 5, none, oggWav, -1, "", FileType::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        Game g;
        for (const char* f :
             {"chara/face.png", "chara/face.bmp", "chara/only.bmp", "se/hit.wav", "se/both.ogg",
              "se/both.wav", "foo.qcg.png", "a/b.txt", "\xE8\xA1\xA8/x.txt", "\xE3\x82\xA2.txt"})
            g.addFile(f, "x");
        // A file outside the game folder, which the rejected absolute names must not reach.
        g.fs.addFile("/etc/passwd", "secret");
        LookupSettings settings;
        settings.imageOrder = c.imageOrder;
        settings.soundOrder = c.soundOrder;
        ASSERT_EQ(g.start(settings), 0);
        LookupResult result;
        std::string resolved;
        EXPECT_EQ(g.files->resolveDataFile(result, resolved, c.requested, c.kind), c.result);
        EXPECT_EQ(resolved, c.resolved);
        EXPECT_EQ(result.fileType, c.type);
        // With no packs present, every successful resolution comes from the folder.
        if (c.result == 0) {
            EXPECT_EQ(result.source, FileSource::Folder);
        }
    }
}

TEST(DataFiles, PackHitsCarryTheirRecordedType) {
    Game g;
    tools::qpfpack::PackFileInput converted = packFile("bg\\title.png", bytesOf("qcg data"));
    converted.fileType =
        static_cast<std::uint8_t>(FileType::Qcg);  // a converted image under its source's name
    g.addPack("data.qpf", {converted});
    LookupSettings settings;
    settings.imageOrder = {1};
    ASSERT_EQ(g.start(settings), 0);
    LookupResult result;
    std::string resolved;
    // Image order {1} tries .png only, which finds the pack entry under its source name.
    ASSERT_EQ(g.files->resolveDataFile(result, resolved, "BG/Title", 0), 0);
    EXPECT_EQ(result.source, FileSource::Pack);
    EXPECT_EQ(result.fileType, FileType::Qcg);
    EXPECT_EQ(result.packIndex, 0);
    // readDataFile reads whatever resolveDataFile found, here from pack 0.
    EXPECT_EQ(g.files->readDataFile(result, resolved), 0);
    EXPECT_EQ(std::string(result.data.begin(), result.data.end()), "qcg data");
}

TEST(DataFiles, LoadErrors) {
    struct Case {
        const char* what;
        std::function<void(Game&)> setUp;
        const char* name;
        int error;
        const char* argument;
    };
    // Every failure returns -1, reports exactly one stopping error and leaves no data. The error
    // argument is the requested name, except for a damaged entry, which names the pack instead.
    const Case cases[] = {
        {"missing", [](Game&) {}, "nothing.txt", error_code::kFileMissing, "nothing.txt"},
        {"a folder is not a file", [](Game& g) { g.fs.addFolder("/game/dir.txt"); }, "dir.txt",
         error_code::kFileMissing, "dir.txt"},
        {"outside the game folder", [](Game& g) { g.fs.addFile("/etc/passwd", "secret"); }, "..\\etc\\passwd",
         error_code::kFileMissing, "..\\etc\\passwd"},
        {"unreadable", [](Game& g) { g.fs.unopenable.insert("/game/a.txt"); }, "a.txt",
         error_code::kFileUnreadable, "a.txt"},
        {"too large", [](Game& g) { g.fs.tooLarge.insert("/game/a.txt"); }, "a.txt",
         error_code::kFileNoMemory, "a.txt"},
        {"pack gone", [](Game& g) { g.fs.remove("/game/data.qpf"); }, "p.txt", error_code::kPackOpen,
         "p.txt"},
        {"damaged entry",
         [](Game& g) {
             // The pack is altered after start(), so the pack set was built from the intact file.
             Bytes& pack = g.packBytes("data.qpf");
             pack[pack.size() - 1040] ^= 1;  // inside the data of the last entry, which has no recovery data
         },
         "norecovery.txt", error_code::kDamagedPackEntry, ".\\data.qpf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.addFile("a.txt", "a");
        // Stored without compression or recovery data, so a flipped byte is reported as damage
        // rather than repaired.
        tools::qpfpack::PackFileInput bare = packFile("norecovery.txt", test::patternBytes(2000));
        bare.method = tools::qpfpack::Method::Stored;
        bare.recovery = false;
        g.addPack("data.qpf", {packFile("p.txt", bytesOf("p")), bare});
        ASSERT_EQ(g.start(), 0);
        // setUp runs after start(), so each fault shows up only when the file is read.
        c.setUp(g);
        LookupResult result;
        EXPECT_EQ(g.files->loadDataFile(result, c.name), -1);
        ASSERT_EQ(g.errors.codes(), std::vector<int>{c.error});
        EXPECT_EQ(g.errors.reports[0].args[0], ErrorArg(std::string(c.argument)));
        EXPECT_TRUE(g.errors.reports[0].stop);
        EXPECT_TRUE(result.data.empty());
    }
}

TEST(DataFiles, EmptyFilesReadFine) {
    Game g;
    g.addFile("empty.txt", "");
    g.addPack("data.qpf", {packFile("packed-empty.txt", {})});
    ASSERT_EQ(g.start(), 0);
    EXPECT_EQ(g.load("empty.txt"), "");
    EXPECT_EQ(g.load("packed-empty.txt"), "");
    EXPECT_TRUE(g.errors.reports.empty());
    LookupResult nothing;
    // A result that no search has filled in cannot be read.
    EXPECT_EQ(g.files->readDataFile(nothing, "x"), -1);  // nothing was searched
}

TEST(DataFiles, CacheGroups) {
    Game g;
    // Files f0 to f513 hold i % 7 bytes, so f0 is empty and f512 holds 1 byte.
    for (int i = 0; i < 514; ++i)
        g.addFile(cat({"f", std::to_string(i)}), std::string(static_cast<std::size_t>(i % 7), 'x'));
    ASSERT_EQ(g.start(), 0);
    const MemoryCache& cache = g.files->cache();
    std::uint64_t expectedTotal = 0;
    for (int i = 0; i < 512; ++i) {
        // Group 1 fills to 512 entries, which the later steps treat as its limit.
        ASSERT_EQ(g.files->cacheAddFile(1, cat({"f", std::to_string(i)}), 9), 0);
        expectedTotal += i % 7;
    }
    EXPECT_EQ(cache.group(1).size(), 512u);
    EXPECT_EQ(cache.totalSize(1), expectedTotal);

    // Re-adding moves the entry to the end without reading it again.
    int reads = g.fs.reads;
    // The lookup ignores case and the entry is kept as f3; the unchanged read count shows no new
    // read.
    ASSERT_EQ(g.files->cacheAddFile(1, "F3", 9), 0);
    EXPECT_EQ(g.fs.reads, reads);
    EXPECT_EQ(cache.group(1).back().name, "f3");
    EXPECT_EQ(cache.group(1).size(), 512u);

    // The 513th file discards the oldest (f0) and its size.
    ASSERT_EQ(g.files->cacheAddFile(1, "f512", 9), 0);
    EXPECT_EQ(cache.group(1).size(), 512u);
    EXPECT_EQ(cache.group(1).front().name, "f1");
    EXPECT_EQ(cache.totalSize(1), expectedTotal - 0 + 512 % 7);

    // A hit in another group is copied; a missing file changes nothing.
    ASSERT_EQ(g.files->cacheAddFile(3, "f5", 9), 0);
    EXPECT_EQ(cache.group(3).size(), 1u);
    EXPECT_EQ(cache.group(1)[3].name, "f5");
    EXPECT_EQ(cache.group(3)[0].data, cache.group(1)[3].data);
    // Returns 0 even though no file was found.
    EXPECT_EQ(g.files->cacheAddFile(3, "missing", 9), 0);
    EXPECT_EQ(cache.group(3).size(), 1u);

    // Groups outside 0..3 and entries that do not exist are refused.
    EXPECT_EQ(g.files->cacheAddFile(4, "f1", 9), -1);
    EXPECT_EQ(g.files->cacheAddFile(-1, "f1", 9), -1);
    // Group 3 holds only index 0, so index 1 is refused.
    EXPECT_EQ(g.files->cacheRemoveFile(3, 1), -1);
    EXPECT_EQ(g.files->cacheRemoveFile(7, 0), -1);
    EXPECT_EQ(g.files->cacheRemoveFile(3, -1), -1);

    // Removing releases the entry and lowers the count and the total.
    std::uint64_t total = cache.totalSize(1);
    std::size_t size = cache.group(1)[0].data.size();
    // Index 0 is f1 at this point, so f2 moves to the front.
    EXPECT_EQ(g.files->cacheRemoveFile(1, 0), 0);
    EXPECT_EQ(cache.group(1).size(), 511u);
    EXPECT_EQ(cache.totalSize(1), total - size);
    EXPECT_EQ(cache.group(1).front().name, "f2");
    EXPECT_TRUE(g.errors.reports.empty());
}

}  // namespace
}  // namespace qalen::data
