/*
 * Tests buildPackSet, which finds .qpf packs in the game folder and its pac subfolder, checks and
 * registers them, and builds an index of entries sorted by name hash, together with findInPackSet
 * lookups. Every test builds packs with the qpfpack writer into a fresh PackFixture and checks the
 * return value, the reported error codes and which archive serves a name. The cases cover which
 * copy of a name wins between ordinary and update archives, registration order, header and table
 * checks, limits on packs, entries, folder depth and folder count, duplicate names under equal
 * hashes, and a pack appended to the executable.
 */
#include "data/pack_set.hpp"

#include <gtest/gtest.h>

#include "base/error_codes.hpp"
#include "base/hash.hpp"
#include "data/pack_fixture.hpp"

namespace qalen::data {
namespace {

using test::bytesOf;
using test::cat;
using test::packFile;
using test::PackFixture;
using tools::qpfpack::PackFileInput;
using tools::qpfpack::PackOptions;

// Any nonzero read result gives "<missing>": not found (1), an unopenable pack (-4), or a failed
// read.
std::string readText(PackFixture& fx, std::string_view name) {
    Bytes out;
    if (fx.read(name, out) != 0) return "<missing>";
    return std::string(out.begin(), out.end());
}

TEST(PackSet, WhichCopyWins) {
    // Each case: packs (path, contents of "a.txt"), then the archive expected to serve "a.txt".
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> packs;
        // Relative to the game folder and spelled as on disk, since archiveOf returns the host
        // path.
        const char* winner;
    };
    const Case cases[] = {
        {"an update archive replaces an ordinary one",
         {{"data.qpf", "old"}, {"update2.qpf", "new"}},
         "update2.qpf"},
        {"update archives apply in number order",
         {{"update3.qpf", "three"}, {"update1.qpf", "one"}},
         "update3.qpf"},
        {"updates in pac count too", {{"pac/update1.qpf", "one"}, {"update2.qpf", "two"}}, "update2.qpf"},
        {"the pac copy of an update number replaces the root's",
         {{"update4.qpf", "root"}, {"pac/update4.qpf", "pac"}},
         "pac/update4.qpf"},
        {"update names ignore case", {{"data.qpf", "old"}, {"UpDaTe5.QPF", "new"}}, "UpDaTe5.QPF"},
        {"the pac folder name ignores case", {{"PAC/x.qpf", "x"}}, "PAC/x.qpf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackFixture fx;
        // Every pack holds one "a.txt" whose text tells the copies apart.
        for (const auto& [path, text] : c.packs) fx.addPack(path, {packFile("a.txt", bytesOf(text))});
        ASSERT_EQ(fx.build(), 0);
        EXPECT_TRUE(fx.errors.reports.empty());
        EXPECT_EQ(fx.archiveOf("a.txt"), c.winner);
        Bytes out;
        // The winning copy must also read cleanly, not just be chosen.
        EXPECT_EQ(fx.read("a.txt", out), 0);
    }
}

// Registered paths are lowercased and use ".\\" with backslashes: root ordinary packs in name
// order, then pac ordinary packs, then updates by number whichever folder they sit in. Deeper
// folders, other folders, pac/pac and a ".bak" name are not registered.
TEST(PackSet, RegistrationOrderAndPlaces) {
    PackFixture fx;
    for (const char* path : {"b.qpf", "a.QPF", "pac/c.qpf", "pac/update9.qpf", "update1.qpf", "pac/sub/d.qpf",
                             "other/e.qpf", "pac/pac/f.qpf", "g.qpf.bak"})
        fx.addPack(path, {packFile(cat({"n\\", path}), bytesOf("x"))});
    ASSERT_EQ(fx.build(), 0);
    std::vector<std::string> registered;
    for (const PackArchive& a : fx.packs.archives()) registered.push_back(a.path);
    EXPECT_EQ(registered, (std::vector<std::string>{".\\a.qpf", ".\\b.qpf", ".\\pac\\c.qpf", ".\\update1.qpf",
                                                    ".\\pac\\update9.qpf"}));
}

TEST(PackSet, RegistrationChecks) {
    struct Case {
        const char* what;
        PackOptions options;
        std::vector<int> errors;
        std::size_t registered;
    };
    // Only the last magic byte changes, and such a file is skipped without a report.
    auto withMagic = [](std::uint8_t last) {
        PackOptions o;
        o.magic[3] = last;
        return o;
    };
    auto withVersion = [](std::uint32_t v) {
        PackOptions o;
        o.version = v;
        return o;
    };
    // An entry count equal to kMaxPackEntries is already refused, so the limit excludes that
    // value.
    PackOptions tooMany;
    tooMany.entryCount = kMaxPackEntries;
    const Case cases[] = {
        {"wrong magic is skipped silently", withMagic('X'), {}, 0},
        {"version 233 is refused", withVersion(233), {error_code::kPackFormat}, 0},
        {"version 234 is accepted", withVersion(234), {}, 1},
        {"later versions are accepted", withVersion(9999), {}, 1},
        {"200000 entries are too many", tooMany, {error_code::kTooManyPackEntries}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackFixture fx;
        fx.addPack("data.qpf", {packFile("a", bytesOf("a"))}, c.options);
        // Any reported error makes the build return -1 and leaves the pack unregistered.
        EXPECT_EQ(fx.build(), c.errors.empty() ? 0 : -1);
        EXPECT_EQ(fx.errors.codes(), c.errors);
        EXPECT_EQ(fx.packs.archives().size(), c.registered);
    }
}

TEST(PackSet, ShortAndForeignFiles) {
    PackFixture fx;
    // Empty, two-byte and foreign files are skipped silently rather than reported.
    fx.fs.addFile("/game/empty.qpf", Bytes());
    fx.fs.addFile("/game/tiny.qpf", bytesOf("QP"));
    fx.fs.addFile("/game/text.qpf", bytesOf("hello, this is no pack at all"));
    ASSERT_EQ(fx.build(), 0);
    EXPECT_TRUE(fx.errors.reports.empty());
    EXPECT_TRUE(fx.packs.archives().empty());

    PackFixture cut;  // the magic, then the header breaks off
    // A matching magic and version 234 followed by a single byte is reported as a format error,
    // unlike the files above.
    cut.fs.addFile("/game/cut.qpf", Bytes{'Q', 'P', 'F', 0, 234, 0, 0, 0, 1});
    EXPECT_EQ(cut.build(), -1);
    EXPECT_EQ(cut.errors.codes(), std::vector<int>{error_code::kPackFormat});
}

TEST(PackSet, NinetyNinePacksAndNoMore) {
    PackFixture fx;
    // Names p100 to p198 have equal length, so name order and number order agree; entry "42" is in
    // p142.
    for (int i = 0; i < 99; ++i)
        fx.addPack(cat({"p", std::to_string(100 + i), ".qpf"}), {packFile(std::to_string(i), {})});
    ASSERT_EQ(fx.build(), 0);
    EXPECT_EQ(fx.packs.archives().size(), 99u);
    EXPECT_EQ(fx.archiveOf("42"), "p142.qpf");

    // The 100th pack makes the rebuild fail with kTooManyPacks, whose integer argument is 100.
    fx.addPack("p199.qpf", {packFile("last", {})});
    EXPECT_EQ(fx.build(), -1);
    ASSERT_EQ(fx.errors.codes(), std::vector<int>{error_code::kTooManyPacks});
    EXPECT_EQ(fx.errors.reports[0].args, std::vector<ErrorArg>{std::int64_t{100}});
}

TEST(PackSet, FailedUpdateArchivesAreReportedButDoNotEndTheBuild) {
    PackFixture fx;
    fx.addPack("data.qpf", {packFile("a.txt", bytesOf("old"))});
    PackOptions old;
    // Version 100 is below the accepted 234, so the update is reported, yet the build returns 0
    // and data.qpf still serves "a.txt".
    old.version = 100;
    fx.addPack("update1.qpf", {packFile("a.txt", bytesOf("new"))}, old);
    EXPECT_EQ(fx.build(), 0);
    EXPECT_EQ(fx.errors.codes(), std::vector<int>{error_code::kPackFormat});
    EXPECT_EQ(readText(fx, "a.txt"), "old");
}

TEST(PackSet, DuplicateNames) {
    // Two ordinary packs hold names that may or may not count as the same file. Hashes are forced equal, so
    // only the name comparison decides.
    struct Case {
        const char* what;
        std::string first, second;
        bool duplicate;
    };
    const Case cases[] = {
        {"same name", "bg\\a.png", "bg\\a.png", true},
        {"names differ in ASCII case only", "bg\\a.png", "BG\\A.PNG", true},
        {"different lengths", "bg\\a.png", "bg\\a.pn", false},
        // Scrambled, ']' and '}' differ only in the bit that ASCII case folding ignores; decoded they differ.
        {"names whose scrambled bytes differ only in case", "x]", "x}", false},
        {"trail bytes are not case-folded", "\x83\x41.png", "\x83\x61.png", false},
        {"lead and trail bytes compare exactly", "\x83\x41.png", "\x83\x41.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackFixture fx;
        PackFileInput a = packFile(c.first, bytesOf("first"));
        PackFileInput b = packFile(c.second, bytesOf("second"));
        // Equal hashes put both entries in one run, so the name comparison alone decides.
        a.nameHash = b.nameHash = 0x12345678;
        fx.addPack("a.qpf", {a});
        fx.addPack("b.qpf", {b});
        if (c.duplicate) {
            EXPECT_EQ(fx.build(), -1);
            ASSERT_EQ(fx.errors.codes(), std::vector<int>{error_code::kDuplicatePackEntry});
            // The duplicate is reported without the stop flag, naming the entry from the pack
            // registered second.
            EXPECT_FALSE(fx.errors.reports[0].stop);
            EXPECT_EQ(test::textArg(fx.errors, 0), c.second);
        } else {
            EXPECT_EQ(fx.build(), 0);
            EXPECT_TRUE(fx.errors.reports.empty());
            // Both stay reachable under the shared hash (they are looked up through it here).
            auto [first, last] = fx.packs.hashRun(0x12345678);
            EXPECT_EQ(last - first, 2u);
        }
    }
}

TEST(PackSet, UpdateReplacesEveryEarlierCopyAndKeepsCollisions) {
    PackFixture fx;
    PackFileInput collider = packFile("other.txt", bytesOf("other"));
    // Stored under the hash of "a.txt" but with another name, so it must survive the updates that
    // replace "a.txt".
    collider.nameHash = murmurHash2("a.txt");
    fx.addPack("data.qpf", {packFile("a.txt", bytesOf("base")), collider});
    fx.addPack("update1.qpf", {packFile("a.txt", bytesOf("one"))});
    fx.addPack("update2.qpf", {packFile("a.txt", bytesOf("two"))});
    ASSERT_EQ(fx.build(), 0);
    EXPECT_EQ(readText(fx, "a.txt"), "two");
    auto [first, last] = fx.packs.hashRun(murmurHash2("a.txt"));
    EXPECT_EQ(last - first, 2u);  // the update2 copy and the colliding name; the replaced copies left the run
}

TEST(PackSet, UpdateReplacingAnEntryWhoseHashIsZero) {
    PackFixture fx;
    PackFileInput base = packFile("z", bytesOf("base"));
    PackFileInput update = packFile("z", bytesOf("update"));
    // A zero hash checks how replacement treats that value; the test below shows the replaced copy
    // moved to hash 1 rather than staying in run 0.
    base.nameHash = update.nameHash = 0;
    fx.addPack("data.qpf", {base});
    fx.addPack("update1.qpf", {update});
    ASSERT_EQ(fx.build(), 0);
    auto [first, last] = fx.packs.hashRun(0);
    ASSERT_EQ(last - first, 1u);
    // Index entries refer to archives by position in archives().
    EXPECT_EQ(fx.packs.archives()[fx.packs.index()[first].pack].path, ".\\update1.qpf");
    EXPECT_EQ(fx.packs.hashRun(1).second - fx.packs.hashRun(1).first,
              1u);  // the replaced copy moved to hash 1
}

TEST(PackSet, ReleaseModeWhenAPackHoldsTheConfiguration) {
    // The configuration name is matched regardless of ASCII case.
    for (const char* name : {"qvbin\\qvcfg.qbn", "QVBIN\\QVCFG.QBN"}) {
        PackFixture fx;
        fx.addPack("data.qpf", {packFile("a", {}), packFile(name, bytesOf("cfg"))});
        ASSERT_EQ(fx.build(), 0);
        EXPECT_TRUE(fx.packs.holdsConfiguration()) << name;
    }
    PackFixture fx;
    // A suffix or a missing "qvbin\\" folder does not count as the configuration.
    fx.addPack("data.qpf", {packFile("qvbin\\qvcfg.qbn.bak", {}), packFile("qvcfg.qbn", {})});
    ASSERT_EQ(fx.build(), 0);
    EXPECT_FALSE(fx.packs.holdsConfiguration());
}

TEST(PackSet, LyingTables) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Same little-endian write as putU32; header offsets 8 and 12 are the entry count and table
    // size, as the case names show.
    auto setU32 = [](std::size_t at, std::uint32_t v) {
        return [at, v](Bytes& b) {
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
    };
    const Case cases[] = {
        {"table size past the end", setU32(12, 0x7FFFFFF0)},
        {"table size 4 GiB", setU32(12, 0xFFFFFFFF)},
        {"more entries than the table holds", setU32(8, 3)},
        {"entry count huge", setU32(8, 199999)},
        {"table too small for its entries", setU32(12, 40)},
        {"name length running past the table",
         [](Bytes& b) { b[32 + 4] = 0; }},  // code 0: the longest length
        {"file cut inside the table", [](Bytes& b) { b.resize(50); }},
        {"file cut inside the header", [](Bytes& b) { b.resize(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackFixture fx;
        fx.addPack("data.qpf", {packFile("a.txt", bytesOf("a")), packFile("b.txt", bytesOf("b"))});
        c.damage(fx.packBytes("data.qpf"));
        // Every lying table fails the build with one format error naming the pack, never a crash
        // or overrun.
        EXPECT_EQ(fx.build(), -1);
        EXPECT_EQ(fx.errors.codes(), std::vector<int>{error_code::kPackFormat});
        EXPECT_EQ(test::textArg(fx.errors, 0), ".\\data.qpf");
    }
}

TEST(PackSet, ScanLimits) {
    {
        // Nested "pac" folders 32 deep: the walk may not descend further.
        PackFixture fx;
        std::string path = "/game";
        // 33 nested "pac" folders, one more level than the walk allows.
        for (int i = 0; i < 33; ++i) path += "/pac";
        fx.fs.addFolder(path);
        std::vector<std::string> found;
        EXPECT_EQ(scanPackFolders(fx.fs, fx.errors, HostPath("/game"), 100, "pac",
                                  [&](const HostPath&, const std::string& p) {
                                      found.push_back(p);
                                      return true;
                                  }),
                  -1);
        EXPECT_EQ(fx.errors.codes(), std::vector<int>{error_code::kFoldersTooDeep});
    }
    {
        // Every spelling of "pac" at every level: the list passes 1000 folders on the fourth level.
        PackFixture fx;
        std::vector<std::string> level{"/game"};
        // Eight case spellings per level over four levels gives 8, 64, 512 and 4096 folders; the
        // first three levels make 584, so the fourth crosses 1000.
        for (int depth = 0; depth < 4; ++depth) {
            std::vector<std::string> next;
            for (const std::string& parent : level)
                for (int spelling = 0; spelling < 8; ++spelling) {
                    std::string name = "pac";
                    for (int bit = 0; bit < 3; ++bit)
                        if (spelling & (1 << bit)) name[bit] = static_cast<char>(name[bit] - 32);
                    next.push_back(cat({parent, "/", name}));
                }
            level = next;
        }
        // Listing is case-sensitive, so every spelling is a separate folder.
        for (const std::string& folder : level) fx.fs.addFolder(folder);
        EXPECT_EQ(scanPackFolders(fx.fs, fx.errors, HostPath("/game"), 100, "pac",
                                  [](const HostPath&, const std::string&) { return true; }),
                  -1);
        EXPECT_EQ(fx.errors.codes(), std::vector<int>{error_code::kTooManyFolders});
    }
}

TEST(PackSet, AppendedPackIsTheOnlyArchive) {
    PackFixture fx;
    fx.addPack("data.qpf", {packFile("a.txt", bytesOf("folder pack"))});
    fx.addPack("update1.qpf", {packFile("a.txt", bytesOf("folder update"))});
    auto pack = tools::qpfpack::buildPack({packFile("a.txt", bytesOf("appended"))}, fx.codec, fx.libs);
    Bytes exe = bytesOf("pretend executable image");
    // The pack starts right after the executable bytes, and this offset is passed with the
    // appended archive.
    std::uint64_t start = exe.size();
    exe.insert(exe.end(), pack.bytes.begin(), pack.bytes.end());
    fx.fs.addFile("/bin/game", exe);
    PackSources sources{HostPath("/game"), PackArchive{HostPath("/bin/game"), start, "game", false}};
    // With an appended archive given, the folder's data.qpf and update1.qpf are not registered.
    ASSERT_EQ(buildPackSet(fx.fs, fx.errors, fx.codec, sources, fx.packs), 0);
    ASSERT_EQ(fx.packs.archives().size(), 1u);
    EXPECT_EQ(readText(fx, "a.txt"), "appended");
}

TEST(PackLookup, HashCollisionsAndNameForms) {
    PackFixture fx;
    PackFileInput impostor = packFile("zzz.png", bytesOf("impostor"));
    // The impostor takes the real name's hash and, registered first, is met first in the run, so
    // lookup must compare names to pass over it.
    impostor.nameHash = murmurHash2("bg\\a.png");
    fx.addPack("a.qpf", {impostor});  // registered first, so it sits first in the run
    fx.addPack("b.qpf", {packFile("bg\\a.png", bytesOf("real"))});
    ASSERT_EQ(fx.build(), 0);
    EXPECT_EQ(readText(fx, "bg\\a.png"), "real");
    // Lookup hashes the name exactly as given, without folding case or slashes, so other spellings
    // miss.
    EXPECT_EQ(readText(fx, "BG\\A.PNG"), "<missing>");  // hashed as requested: only the packed form is found
    EXPECT_EQ(readText(fx, "bg/a.png"), "<missing>");
    EXPECT_EQ(readText(fx, "zzz.png"), "<missing>");  // its stored hash is not its name's
    PackHit hit = findInPackSet(fx.fs, fx.codec, fx.packs, "bg\\a.png");
    EXPECT_EQ(hit.fileType, 2);
}

TEST(PackLookup, PackGoneAfterTheBuild) {
    PackFixture fx;
    fx.addPack("data.qpf", {packFile("a.txt", bytesOf("a"))});
    ASSERT_EQ(fx.build(), 0);
    // Removing the pack leaves the index intact; a name found there then fails to open with -2,
    // while an unknown name gives 0 without needing the pack.
    fx.fs.remove("/game/data.qpf");
    EXPECT_EQ(findInPackSet(fx.fs, fx.codec, fx.packs, "a.txt").status, -2);
    EXPECT_EQ(findInPackSet(fx.fs, fx.codec, fx.packs, "nothing").status, 0);
}

TEST(PackLookup, ManyEntriesAcrossPacks) {
    PackFixture fx;
    for (int p = 0; p < 5; ++p) {
        std::vector<PackFileInput> files;
        for (int i = 0; i < 300; ++i) files.push_back(packFile(cat({"f", std::to_string(p * 1000 + i)}), {}));
        fx.addPack(cat({"p", std::to_string(p), ".qpf"}), files);
    }
    ASSERT_EQ(fx.build(), 0);
    // Five packs of 300 entries each give 1500 index entries, all with distinct names.
    ASSERT_EQ(fx.packs.index().size(), 1500u);
    // The merged index must stay sorted by hash across packs for hashRun to find runs.
    for (std::size_t i = 1; i < fx.packs.index().size(); ++i)
        ASSERT_LE(fx.packs.index()[i - 1].nameHash, fx.packs.index()[i].nameHash);
    // Every 37th entry of each pack is sampled to check that lookups name the right archive.
    for (int p = 0; p < 5; ++p)
        for (int i = 0; i < 300; i += 37)
            EXPECT_EQ(fx.archiveOf(cat({"f", std::to_string(p * 1000 + i)})),
                      cat({"p", std::to_string(p), ".qpf"}));
}

}  // namespace
}  // namespace qalen::data
