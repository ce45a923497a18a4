/*
 * Tests the qpfpack commands against an in-memory file system: files are added, a command writes a
 * pack or a folder, and the result is read back through the pack listing, the extracted files or
 * the console text. Tool gathers what every command takes, the file system, the data keys, the
 * linked support libraries and a console writing into two string streams, so one test can run
 * several commands on the same files. Some packs are built directly by the pack fixture, so
 * extraction and verification see entries the create command would never write. The engine's own
 * pack readers then check that what the tool writes is what the engine reads. Each command returns
 * 0 on success and 1 on refusal, with its message on the error stream.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "data/elf_fixture.hpp"
#include "data/executable_image.hpp"
#include "data/pack_fixture.hpp"
#include "qpfpack/commands.hpp"
#include "qpfpack/pack_listing.hpp"

namespace qalen::tools::qpfpack {
namespace {

using test::bytesOf;
using test::packFile;
using test::patternBytes;

// A fresh set of command inputs per test; a default DataKeys is the key set the commands use
// unless a test changes it.
struct Tool {
    test::MemoryFileSystem fs;
    DataKeys keys;
    data::SupportLibraries libs = data::linkedSupportLibraries();
    std::ostringstream out, err;
    Console console{out, err, nullptr};

    // Lists a pack's entry names from offset 0, decoded with the Tool's current keys.
    std::vector<std::string> names(const std::string& pack) {
        data::PackNameCodec codec(keys);
        PackListing listing = readPackListing(fs, data::PackArchive{HostPath(pack), 0, pack, false}, codec);
        std::vector<std::string> result;
        for (const ListedEntry& e : listing.entries) result.push_back(e.name);
        return result;
    }
    std::string file(const std::string& path) {
        // A missing file reads as "<missing>", so a failure message shows it plainly instead of an
        // empty string.
        if (!fs.has(path)) return "<missing>";
        Bytes& b = fs.file(path);
        return std::string(b.begin(), b.end());
    }
};

TEST(QpfpackCreate, PacksAFolderAndExtractsItBack) {
    Tool t;
    t.fs.addFile("/src/BG/Title.PNG", bytesOf("png bytes"));
    t.fs.addFile("/src/qvbin/qvcfg.qbn", patternBytes(5000));
    t.fs.addFile("/src/se/hit.wav", Bytes());
    t.fs.addFile("/src/game.qpf", bytesOf("an older pack: the output itself is never packed"));
    // The source tree includes the output path itself; the listing below shows it was left out.
    ASSERT_EQ(createPack(t.fs, HostPath("/src"), HostPath("/src/game.qpf"), t.keys, t.libs, {}, t.console), 0)
        << t.err.str();
    // Names are lowercased and joined with backslashes: BG/Title.PNG becomes bg\title.png.
    EXPECT_EQ(t.names("/src/game.qpf"),
              (std::vector<std::string>{"bg\\title.png", "qvbin\\qvcfg.qbn", "se\\hit.wav"}));

    ASSERT_EQ(extractPack(t.fs, HostPath("/src/game.qpf"), HostPath("/out"), t.keys, t.libs, {}, t.console),
              0)
        << t.err.str();
    // Extraction writes the lowercased names with host slashes; the empty file comes back empty.
    EXPECT_EQ(t.file("/out/bg/title.png"), "png bytes");
    EXPECT_EQ(t.fs.file("/out/qvbin/qvcfg.qbn"), patternBytes(5000));
    EXPECT_EQ(t.file("/out/se/hit.wav"), "");

    EXPECT_EQ(listPack(t.fs, HostPath("/src/game.qpf"), t.keys, t.console), 0);
    // With default options the 5000-byte pattern was compressed with zlib, while the 9-byte "png
    // bytes" was stored, its size 9 appearing in the tab-separated columns.
    EXPECT_NE(t.out.str().find("zlib\t5000\t"), std::string::npos) << t.out.str();
    EXPECT_NE(t.out.str().find("stored\t9\t9\t2\tbg\\title.png"), std::string::npos) << t.out.str();

    // The engine reads what the tool wrote, and it switches the game to release mode.
    test::PackFixture fx;
    fx.fs.addFile("/game/game.qpf", t.fs.file("/src/game.qpf"));
    ASSERT_EQ(fx.build(), 0);
    // A pack holding qvbin\qvcfg.qbn counts as holding the configuration.
    EXPECT_TRUE(fx.packs.holdsConfiguration());
    Bytes read;
    EXPECT_EQ(fx.read("qvbin\\qvcfg.qbn", read), 0);
    EXPECT_EQ(read, patternBytes(5000));
}

TEST(QpfpackCreate, MethodsAndRefusals) {
    // The chosen method is written into the entry as the matching stored or zlib method code.
    for (Method method : {Method::Stored, Method::Zlib}) {
        Tool t;
        t.fs.addFile("/src/a.txt", patternBytes(3000));
        CreateOptions options;
        options.method = method;
        ASSERT_EQ(createPack(t.fs, HostPath("/src"), HostPath("/p.qpf"), t.keys, t.libs, options, t.console),
                  0);
        data::PackNameCodec codec(t.keys);
        PackListing listing =
            readPackListing(t.fs, data::PackArchive{HostPath("/p.qpf"), 0, "p", false}, codec);
        ASSERT_EQ(listing.entries.size(), 1u);
        EXPECT_EQ(listing.entries[0].info.method,
                  method == Method::Stored ? data::kMethodStored : data::kMethodZlib);
    }
    Tool clash;
    clash.fs.addFile("/src/A.txt", bytesOf("1"));
    // A.txt and a.txt both become a.txt once lowercased, so the create is refused, the error names
    // the file, and no pack is written.
    clash.fs.addFile("/src/a.txt", bytesOf("2"));
    EXPECT_EQ(
        createPack(clash.fs, HostPath("/src"), HostPath("/p.qpf"), clash.keys, clash.libs, {}, clash.console),
        1);
    EXPECT_NE(clash.err.str().find("a.txt"), std::string::npos);
    EXPECT_FALSE(clash.fs.has("/p.qpf"));

    Tool foreign;  // a name CP932 cannot spell
    foreign.fs.addFile("/src/\xF0\x9F\x98\x80.txt", bytesOf("x"));
    EXPECT_EQ(createPack(foreign.fs, HostPath("/src"), HostPath("/p.qpf"), foreign.keys, foreign.libs, {},
                         foreign.console),
              1);
}

TEST(QpfpackCreate, OtherKeys) {
    Tool t;
    // Pack names written with a different name key and length swaps decode correctly only with
    // those same keys.
    t.keys.packNameKey = 0x5A;
    t.keys.packLengthSwaps = {{0x01, 0xFE}};
    t.fs.addFile("/src/Name.txt", bytesOf("x"));
    ASSERT_EQ(createPack(t.fs, HostPath("/src"), HostPath("/p.qpf"), t.keys, t.libs, {}, t.console), 0);
    EXPECT_EQ(t.names("/p.qpf"), std::vector<std::string>{"name.txt"});
    t.keys = DataKeys();
    // Read back with the default keys, the same name no longer comes out as name.txt.
    EXPECT_NE(t.names("/p.qpf"), std::vector<std::string>{"name.txt"});
}

TEST(QpfpackExtract, HostileNamesStayInsideTheFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"a\\b.png", "a/b.png"},
        {"\x95\x5C\\x.txt", "\xE8\xA1\xA8/x.txt"},            // the trail byte 0x5C is not a separator
        {"x\\\x95\x5C", "x/\xE8\xA1\xA8"},                    // nor at the end of a name
        {"\x83\x5C\\\x95\x5C", "\xE3\x82\xBD/\xE8\xA1\xA8"},  // ソ\表
        {"..\\evil", std::nullopt},
        {"a\\..\\..\\evil", std::nullopt},
        {"\\etc\\passwd", std::nullopt},
        {"c:\\x", std::nullopt},
        {"a\\\\b", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"a/../b", std::nullopt},
    };
    // Each pack name either maps to a path under the output folder, with backslashes as separators
    // and multibyte names rewritten for the host, or is refused: parent steps, roots, drives,
    // empty parts, a lone dot, an empty name and forward slashes.
    for (const Case& c : cases) EXPECT_EQ(hostRelativePath(c.name), c.path) << c.name;

    Tool t;
    data::PackNameCodec codec(t.keys);
    // The fixture builds the pack, since create would never write a name like ..\evil.
    BuiltPack built =
        buildPack({packFile("..\\evil", bytesOf("x")), packFile("ok.txt", bytesOf("ok"))}, codec, t.libs);
    t.fs.addFile("/p.qpf", built.bytes);
    // Extraction goes on past the refused entry, writes ok.txt, keeps evil out of /out, and still
    // returns 1.
    EXPECT_EQ(extractPack(t.fs, HostPath("/p.qpf"), HostPath("/out/here"), t.keys, t.libs, {}, t.console), 1);
    EXPECT_EQ(t.file("/out/here/ok.txt"), "ok");
    EXPECT_EQ(t.file("/out/evil"), "<missing>");
    EXPECT_NE(t.err.str().find("refusing"), std::string::npos);
}

TEST(QpfpackVerify, FindsAndRepairsDamage) {
    Tool t;
    data::PackNameCodec codec(t.keys);
    BuiltPack built = buildPack({packFile("a.bin", patternBytes(5000), Method::Stored),
                                 packFile("b.bin", patternBytes(9000, 2), Method::Zlib),
                                 packFile("c.bin", patternBytes(3000, 3), Method::Stored)},
                                codec, t.libs);
    const Bytes original = built.bytes;
    Bytes damaged = original;
    // The offsets are within each entry's data: entry a's byte 4000 of 5000, entry b's byte 5
    // inside its zlib stream, entry c's bytes 10 and 2900 of 3000.
    damaged[built.entries[0].dataOffset + 4000] ^= 0x10;  // one block: repairable
    damaged[built.entries[1].dataOffset + 5] ^= 0x10;     // inside the zlib stream: repairable
    damaged[built.entries[2].dataOffset + 10] ^= 1;       // two blocks: beyond repair
    damaged[built.entries[2].dataOffset + 2900] ^= 1;
    t.fs.addFile("/good.qpf", original);
    t.fs.addFile("/bad.qpf", damaged);

    EXPECT_EQ(verifyPack(t.fs, HostPath("/good.qpf"), t.keys, t.libs, std::nullopt, t.console), 0);
    EXPECT_NE(t.out.str().find("3 intact, 0 repairable, 0 damaged"), std::string::npos) << t.out.str();

    // Damage anywhere gives 1 even when a repaired copy is written.
    EXPECT_EQ(verifyPack(t.fs, HostPath("/bad.qpf"), t.keys, t.libs, HostPath("/fixed.qpf"), t.console), 1);
    EXPECT_NE(t.out.str().find("0 intact, 2 repairable, 1 damaged"), std::string::npos) << t.out.str();
    EXPECT_NE(t.out.str().find("DAMAGED  c.bin"), std::string::npos);
    // The fixed file equals the original except for entry c's two flipped bytes, which stay
    // flipped.
    Bytes expected = original;  // the repaired copy mends a and b and leaves c as it was
    expected[built.entries[2].dataOffset + 10] ^= 1;
    expected[built.entries[2].dataOffset + 2900] ^= 1;
    EXPECT_EQ(t.fs.file("/fixed.qpf"), expected);
}

TEST(QpfpackAppend, SingleFileGameRoundTrip) {
    Tool t;
    // A small ELF image from the fixture stands in for the engine binary.
    Bytes engine = test::makeElf(200, {{0, 0, 0}, {1, 200, 100}}, 304);
    t.fs.addFile("/bin/qalen", engine);
    data::PackNameCodec codec(t.keys);
    t.fs.addFile("/game.qpf",
                 buildPack({packFile("qvbin\\qvcfg.qbn", bytesOf("config"))}, codec, t.libs).bytes);
    ASSERT_EQ(appendPack(t.fs, HostPath("/bin/qalen"), HostPath("/game.qpf"), HostPath("/mygame"), false,
                         t.console),
              0)
        << t.err.str();

    auto block = data::findAppendedPack(t.fs, HostPath("/mygame"));
    ASSERT_TRUE(block.has_value());
    // The pack begins right after the engine's bytes and the fixed-size appended block.
    EXPECT_EQ(block->packStart, engine.size() + data::kAppendedBlockSize);
    EXPECT_FALSE(block->screenSaver);
    testing::RecordingErrorReporter errors;
    data::PackSet packs;
    data::PackSources sources{HostPath("/nowhere"),
                              data::PackArchive{HostPath("/mygame"), block->packStart, "mygame", false}};
    // The single-file game is opened as an archive starting at packStart, with a pack folder that
    // does not exist.
    ASSERT_EQ(data::buildPackSet(t.fs, errors, codec, sources, packs), 0);
    EXPECT_TRUE(packs.holdsConfiguration());
    data::PackHit hit = data::findInPackSet(t.fs, codec, packs, "qvbin\\qvcfg.qbn");
    ASSERT_EQ(hit.status, 2);
    Bytes config;
    // The entry is read from the first archive at the position the lookup returned, and must give
    // back the original bytes.
    EXPECT_EQ(data::readPackEntry(t.fs, errors, t.libs, packs.archives()[0], hit.entryInfoPosition,
                                  "qvbin\\qvcfg.qbn", config),
              0);
    EXPECT_EQ(config, bytesOf("config"));
    // The tool lists the pack inside the single-file game too.
    EXPECT_EQ(listPack(t.fs, HostPath("/mygame"), t.keys, t.console), 0);
    EXPECT_NE(t.out.str().find("qvbin\\qvcfg.qbn"), std::string::npos);

    // Refusals: an engine that already carries a pack, something that is not a pack, something that is not
    // ELF.
    EXPECT_EQ(
        appendPack(t.fs, HostPath("/mygame"), HostPath("/game.qpf"), HostPath("/again"), false, t.console),
        1);
    // The engine itself is not a pack, so appending it as one is refused.
    EXPECT_EQ(
        appendPack(t.fs, HostPath("/bin/qalen"), HostPath("/bin/qalen"), HostPath("/x"), false, t.console),
        1);
    // A pack file as the engine is refused because it is not ELF.
    EXPECT_EQ(
        appendPack(t.fs, HostPath("/game.qpf"), HostPath("/game.qpf"), HostPath("/x"), false, t.console), 1);
    // Refused appends leave no output.
    EXPECT_FALSE(t.fs.has("/again"));
    EXPECT_FALSE(t.fs.has("/x"));
}

// Every command that reads a file or folder names a missing one plainly, fails, and writes nothing.
TEST(QpfpackInputs, AMissingInputIsNamed) {
    struct Case {
        const char* what;
        // Each command runs against its own fresh Tool, and the expected text must be the whole
        // error stream.
        std::function<int(Tool&)> command;
        const char* said;
    };
    const Case cases[] = {
        {"create from a missing folder",
         [](Tool& t) {
             return createPack(t.fs, HostPath("/nothing"), HostPath("/out.qpf"), t.keys, t.libs, {},
                               t.console);
         },
         "qpfpack: no such folder: /nothing\n"},
        {"list", [](Tool& t) { return listPack(t.fs, HostPath("/missing.qpf"), t.keys, t.console); },
         "qpfpack: no such file: /missing.qpf\n"},
        {"extract",
         [](Tool& t) {
             return extractPack(t.fs, HostPath("/missing.qpf"), HostPath("/out"), t.keys, t.libs, {},
                                t.console);
         },
         "qpfpack: no such file: /missing.qpf\n"},
        {"verify with a repaired copy",
         [](Tool& t) {
             return verifyPack(t.fs, HostPath("/missing.qpf"), t.keys, t.libs, HostPath("/out.qpf"),
                               t.console);
         },
         "qpfpack: no such file: /missing.qpf\n"},
        {"append to a missing engine",
         [](Tool& t) {
             return appendPack(t.fs, HostPath("/bin/none"), HostPath("/game.qpf"), HostPath("/out"), false,
                               t.console);
         },
         "qpfpack: no such file: /bin/none\n"},
        {"append a missing pack",
         [](Tool& t) {
             return appendPack(t.fs, HostPath("/bin/qalen"), HostPath("/missing.qpf"), HostPath("/out"),
                               false, t.console);
         },
         "qpfpack: no such file: /missing.qpf\n"},
    };
    for (const Case& c : cases) {
        Tool t;
        // The engine and a good pack are always present, so each case misses exactly the one input
        // it names.
        t.fs.addFile("/bin/qalen", test::makeElf(200, {{0, 0, 0}, {1, 200, 100}}, 304));
        data::PackNameCodec codec(t.keys);
        t.fs.addFile("/game.qpf", buildPack({packFile("a.txt", bytesOf("a"))}, codec, t.libs).bytes);
        EXPECT_EQ(c.command(t), 1) << c.what;
        EXPECT_EQ(t.err.str(), c.said) << c.what;
        // A failure writes nothing to the output stream and leaves no output file or folder.
        EXPECT_EQ(t.out.str(), "") << c.what;
        EXPECT_FALSE(t.fs.has("/out.qpf") || t.fs.has("/out")) << c.what;
    }
}

}  // namespace
}  // namespace qalen::tools::qpfpack
