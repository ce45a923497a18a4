// Damaged sets: every file cut at every length, lying counts and sizes, flipped bytes. The disassembler must
// list what it can, say what it could not read, and never read outside the data (checked under the
// sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "qvasm/forge.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {
namespace {

constexpr const char* kSmallSet = R"(sysvars none
errortexts none
errortext 101000 "%s %s %d"
config title "t"
var int n = 3
var text s[2] = "ab"
script "a.src"
SYSTEM_START:
    n = n * 2 + 1
    if n > 3
        s[1] = "x" + str(n)
    end
    loop 2
        call F(1, "t")
    end
    goto SYSTEM_START
F:
    return
)";

Assembly smallSet() {
    return assembleToMemory(kSmallSet);
}

TEST(QvasmHostile, EveryFileCutAtEveryLength) {
    const Assembly a = smallSet();
    ASSERT_TRUE(a.ok) << a.errorText();
    for (const auto& [name, bytes] : a.files) {
        // The command catalogue is large and regular; a sample of its lengths is enough.
        std::size_t step = name == "qvbin\\qvc.qbn" ? 97 : 1;
        for (std::size_t cut = 0; cut < bytes.size(); cut += step) {
            FileMap files = a.files;
            files[name].resize(cut);
            Disassembly d = disassemble(files);
            EXPECT_FALSE(d.problems.empty()) << name << " cut at " << cut;
        }
    }
}

TEST(QvasmHostile, LyingCountsAndSizes) {
    const Assembly a = smallSet();
    ASSERT_TRUE(a.ok) << a.errorText();
    forge::Key key = DataKeys{}.scriptKey();
    struct Case {
        const char* file;
        std::size_t offset;
    };
    // Count or size fields: qve count, qvc count, qvt_list count, qvv count (16 bits), qvl count, script
    // header words, the title length of qvcfg.
    const Case cases[] = {
        {"qvbin\\qve.qbn", 8},       {"qvbin\\qvc.qbn", 8},       {"qvbin\\qvt_list.qbn", 8},
        {"qvbin\\qvl.qbn", 8},       {"qvbin\\qvt00000.qbn", 8},  {"qvbin\\qvt00000.qbn", 12},
        {"qvbin\\qvt00000.qbn", 16}, {"qvbin\\qvt00000.qbn", 20}, {"qvbin\\qvt00000.qbn", 24}};
    for (const Case& c : cases) {
        for (std::uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            FileMap files = a.files;
            ASSERT_TRUE(forge::patchU32(files, c.file, c.offset, value));
            Disassembly d = disassemble(files);
            if (value != 1) {
                EXPECT_FALSE(d.problems.empty()) << c.file << "@" << c.offset << " = " << value;
            }
        }
    }
    FileMap files = a.files;
    ASSERT_TRUE(forge::patchBytes(files, "qvbin\\qvv.qbn", 8, Bytes{0xFF, 0xFF}));
    EXPECT_FALSE(disassemble(files).problems.empty());
    files = a.files;
    ASSERT_TRUE(forge::patchBytes(files, "qvbin\\qvcfg.qbn", 76, Bytes{0xFF, 0xFF}));
    EXPECT_FALSE(disassemble(files).problems.empty());
    // Argument records pointing outside the expression section, and a section cut while the header keeps its
    // size.
    files = a.files;
    forge::RecordFields far;
    far.offset = 0xFFFFFFF0u;
    far.length = 0x20;
    ASSERT_TRUE(forge::setArgumentRecord(files, 0, 0, 1, far, key));
    EXPECT_FALSE(disassemble(files).problems.empty());
    files = a.files;
    ASSERT_TRUE(forge::truncateSection(files, 0, forge::Section::Expressions, 5, key));
    EXPECT_FALSE(disassemble(files).problems.empty());
}

TEST(QvasmHostile, FlippedBytes) {
    const Assembly a = smallSet();
    ASSERT_TRUE(a.ok) << a.errorText();
    std::mt19937 random(12345);
    for (const auto& [name, bytes] : a.files) {
        for (int round = 0; round < 40; ++round) {
            FileMap files = a.files;
            Bytes& b = files[name];
            for (int flips = 0; flips < 3; ++flips)
                b[random() % b.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            Disassembly d = disassemble(files);
            EXPECT_FALSE(d.listing.empty()) << name;
        }
    }
}

TEST(QvasmHostile, MissingFilesAndStrayScripts) {
    const Assembly a = smallSet();
    ASSERT_TRUE(a.ok) << a.errorText();
    for (const auto& [name, bytes] : a.files) {
        FileMap files = a.files;
        files.erase(name);
        Disassembly d = disassemble(files);
        ASSERT_FALSE(d.problems.empty()) << name;
        EXPECT_NE(d.problems[0].find("missing"), std::string::npos) << d.problems[0];
    }
    FileMap files = a.files;
    files["qvbin\\qvt00007.qbn"] = files["qvbin\\qvt00000.qbn"];
    EXPECT_FALSE(disassemble(files).problems.empty());
    EXPECT_FALSE(disassemble(FileMap{}).problems.empty());
}

}  // namespace
}  // namespace qalen::qvasm
