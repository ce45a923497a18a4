// A corpus that uses every construct of the source language: assembling it, listing the files and assembling
// the listing gives the same bytes again.
#include <gtest/gtest.h>

#include "platform/posix/posix_file_system.hpp"
#include "qvasm/folder_io.hpp"
#include "qvasm/qvasm.hpp"

namespace qalen::qvasm {
namespace {

// The setup unit covers every config key, file overrides, keymap, errno and errortext lines,
// widths, an explicit variable number, a sysvar, and a non-ASCII variable name.
constexpr const char* kSetup = R"(// configuration, texts, variables
config width 1024
config height 768
config title "Corpus \"game\"\tA"
config image_order png jpg bmp
config sound_order wav ogg
config show 0
config frame_thread 1
config development 1
config sound 2
config resizable 1
config framed 0
config folder_first_dev 0
config folder_first_release 1
config reserved60 7
file qvt count=42
file qve tag="QVE2" version=3
keymap 1 13
errno 2 "missing file"
errortext 101000 "%s.%s out of range"
errortext 777777 "custom error %d"
var int counter = -7
var int:2 flags[4]
var double speed = 2.5
var double grid[2][3] = -0.125
var text name = "Alice"
var text lines[3] = "-"
var int big @2000 = 5000000000
sysvar text $12[12]
var text 名前 = "ソフト表示\\"
)";

// The main unit covers compound assignments, dim, if/elseif/else, nested loops with break,
// continue and blockexit, calls, named-argument commands, raw cmd lines, and non-ASCII labels and
// texts.
constexpr const char* kMain = R"(script "main.src" value=9
local int i = 1
local text localText = str(5)
SYSTEM_START:
    counter = 0
    counter += 1; counter -= 2; counter *= 3; counter /= 4; counter %= 5; counter &= 6; counter |= 7; counter ^= 8
    speed = speed * 1.5 + 2
    name += " and Bob"
    grid[1, 2] = grid[0][1] / 3.0
    lines[] = "x"
    flags[counter % 4] = #counter
    i = num("0x1F") + `i + big
    localText = localText + "!"
    dim int flags[8] = -1
    dim double grid[2, 2]
    dim text lines[5] = "y"
    if counter > 0 && speed >= 1.0
        msgtext "Hello, "
        msgvalue name
        msgvalue speed * 2
    elseif counter == 0
        msgtext x"82A082A2"
    elseif counter < -10 || counter != -5
        msgclose 7, 9
    else
        msgclose
    end
    loop 10
        if i > 3
            break
        end
INNER:
        loop
            continue 2
        end
        i += 1
    end
    loop counter
        blockexit 1
    end
    call ADD(1, 2, 3.5, "t")
    call [name](i1=5, t2="x")
    wait frames=2
    wait ms = 500
    thread path="worker", label="WORKER", runnow
    threadinfo path="worker", result=counter, exists
    math target=speed, a=2.0, sin
    varutil source=name, dest=lines[0], substr, start=2, length=3
    system function=1, result=counter
    framerate fps=30, skip=0
    layer path="bg", file="title", x += 10, opacity(sel=1) = 128
    cmd 116 #0 = 1
    cmd 120 #3 = 5
    labeltest label="ADD", result=counter
    goto SYSTEM_START
ADD:
    return $53[1] + $53[2], $54[1] * 2, "sum"
日本語ラベル:
    msgtext "こんにちは、世界"
    名前 += "ｶﾀｶﾅ"
    goto 日本語ラベル
)";

// The worker unit covers raw forms: line directives, explicit records with len/sel/extra, braced
// postfix values, a computed goto, and label directives with attributes.
constexpr const char* kWorker = R"(script "worker.src" number=1 values=1,2,3,4,5
WORKER:
    line 500
    wait frames=1
    wait frames=1
    line auto
    threadend
    blockstart cond = 1, next(len=0), end(len=0)
    loopstart count = { B 1 B 2 + }, end(len=3)
    let target(sel=1, extra=9) = $1000, value = 5
    cmd 0
    goto [name + "X"]
label "weird name" if=2 loop=1
label DEEP hash=0x12345678
)";

// Puts each problem on its own line for failure messages.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

TEST(QvasmRoundTrip, CorpusListingAssemblesToTheSameFiles) {
    // The three units are assembled as one set, so the worker can refer to variables declared in
    // setup.
    Assembly a = assemble({{"setup.qvs", kSetup}, {"main.qvs", kMain}, {"worker.qvs", kWorker}});
    ASSERT_TRUE(a.ok) << a.errorText();
    // The listing is made twice, without and with the assembly's symbols. The text differs, but
    // both must assemble to identical files.
    for (bool withNames : {false, true}) {
        DisassemblyOptions options;
        if (withNames) options.symbols = a.symbols;
        Disassembly d = disassemble(a.files, options);
        EXPECT_TRUE(d.problems.empty()) << joined(d.problems) << d.listing;
        Assembly b = assembleToMemory(d.listing);
        ASSERT_TRUE(b.ok) << b.errorText() << d.listing;
        // Every file in the map must match byte for byte, including ones the listing only carries
        // as raw fields.
        EXPECT_EQ(b.files, a.files);
        options.symbols = b.symbols;
        // Listing the reassembled set with its own symbols must reproduce the listing, so the
        // listing is stable.
        EXPECT_EQ(disassemble(b.files, options).listing, d.listing);
        // The listing reads like source where it can.
        std::vector<std::string> expected = {"goto SYSTEM_START",
                                             "call ADD(i1=1, i2=2, d1=3.5, t1=\"t\")",
                                             "msgtext \"Hello, \"",
                                             "msgclose 7, 9",
                                             "label INNER loop=1",
                                             "label \"weird name\" if=2 loop=1",
                                             "errortext 777777 \"custom error %d\""};
        // With symbols, variables print by name, locals come back as var lines with number, scope
        // and owner, and the text appended to 名前 prints as hex escapes that still reassemble to
        // the same bytes.
        if (withNames) {
            expected.insert(expected.end(),
                            {"dim int flags[8] = -1", "counter ^= 8", "var int i @1007 scope=2 owner=0 = 1",
                             "threadinfo path = \"worker\", result = counter, exists = 1",
                             "i = num(\"0x1F\") + `i + big", "名前 += \"\\xB6\\xC0\\xB6\\xC5\""});
        } else {
            // Without symbols, variables print by number: counter as $1000 and flags as $1001.
            expected.insert(expected.end(), {"dim int $1001[8] = -1", "$1000 ^= 8"});
        }
        for (const std::string& e : expected)
            EXPECT_NE(d.listing.find(e), std::string::npos) << e << "\n" << d.listing;
    }
}

// Replacing the key text changes how scripts are scrambled. Disassembly needs the same keys to
// read them back.
TEST(QvasmRoundTrip, OtherScriptKey) {
    AssemblyOptions options;
    options.keys.scriptKeyText = "SOMEOTHER1";
    Assembly a = assemble({{"setup.qvs", kSetup}, {"main.qvs", kMain}}, options);
    ASSERT_TRUE(a.ok) << a.errorText();
    DisassemblyOptions dis;
    dis.keys = options.keys;
    Disassembly d = disassemble(a.files, dis);
    EXPECT_TRUE(d.problems.empty()) << joined(d.problems);
    // The listing must be reassembled with the same options to get the same bytes.
    EXPECT_EQ(assemble({{"listing", d.listing}}, options).files, a.files);
    // Read with the wrong key the scripts are noise: listed without crashing, and the mismatch is reported.
    EXPECT_FALSE(disassemble(a.files).problems.empty());
}

// The demo game's sources, when the repository has them, go through the same round trip.
TEST(QvasmRoundTrip, DemoGame) {
    platform::PosixFileSystem fs;
    std::string folder = std::string(QALEN_SOURCE_DIR) + "/examples/demo";
    std::vector<platform::DirEntry> entries;
    // The result of listDirectory is not checked. A missing folder leaves entries empty, which
    // ends in the skip below.
    fs.listDirectory(HostPath(folder), entries);
    std::vector<SourceUnit> units;
    for (const platform::DirEntry& e : entries) {
        // Only regular .qvs files are used; subfolders and other files are ignored.
        if (e.isDirectory || !e.name.ends_with(".qvs")) continue;
        SourceUnit unit{e.name, {}};
        // readTextFile returns an empty string on success and an error text otherwise, so a read
        // failure stops the test with its message.
        ASSERT_EQ(readTextFile(fs, folder + "/" + e.name, unit.text), "");
        units.push_back(std::move(unit));
    }
    if (units.empty()) GTEST_SKIP() << "no demo sources in " << folder;
    Assembly a = assemble(units);
    ASSERT_TRUE(a.ok) << a.errorText();
    DisassemblyOptions options;
    options.symbols = a.symbols;
    Disassembly d = disassemble(a.files, options);
    EXPECT_TRUE(d.problems.empty()) << joined(d.problems);
    // The listing is reassembled with default options, so the demo must use the default keys.
    EXPECT_EQ(assembleToMemory(d.listing).files, a.files);
}

}  // namespace
}  // namespace qalen::qvasm
