// The variable utility, variable information, math and depth projection commands in assembled scripts, run by
// the script machine: the edge cases of each command as a table of small scripts.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "script/assembled_script_fixture.hpp"

namespace qalen::test {
namespace {

// Every script declares these variables (numbers fixed, so the checks can name them).
constexpr const char* kDeclarations = R"(var int ia[5] @1000
var int ib @1001
var double da[35] @1002
var double db @1003
var text ta[3] @1004
var text tb @1005
var int ic[8] @1006
var double dc[33] @1007
var int:2 classTwo @1008 = 9
var text:3 classThree @1009 = "initial"
var int ia2[2][2] @1010
)";

using Value = ScriptValue;
using Check = VariableCheck;

// Every script ends in a long wait, so one frame runs each body once.
constexpr AssembledScript kScript{kDeclarations, "\n    wait frames=1000\n"};

// Each body gets kScript's declarations before it and the long wait after it.
void runCases(const std::vector<AssembledCase>& cases) {
    runAssembledCases(kScript, cases);
}

// These numbers must match the @ numbers in kDeclarations; classTwo (1008) and classThree (1009)
// are named by their raw numbers in the checks.
constexpr std::uint32_t IA = 1000, IB = 1001, DA = 1002, DB = 1003, TA = 1004, TB = 1005, IC = 1006,
                        DC = 1007;

TEST(VariableCommandScripts, VariableUtility) {
    // Without dest the result goes back into the source. A failing step leaves both the source and
    // dest as they were and stops the script: "12a" keeps ib at 5, and the later ib = 6 never
    // runs. resize += 10 turns 5 elements into 15, keeping ia[4] and zeroing the new ones.
    // insert=0 shifts every element up by one and puts 0 in front. insert=-1 leaves the array as
    // it was (ib reads 5), while remove=99 ends with ia[4] at 0. reset restores the declared
    // values of class-2 integers and class-3 texts only; ib, declared without a class, keeps 3.
    runCases({
        {"substring",
         "tb = \"abcde\"\n varutil source=tb, dest=ta[1], substr, start=2, length=3",
         {{TA, 1, "bcd"}, {TB, 0, "abcde"}}},
        {"substring in place",
         "tb = \"abcde\"\n varutil source=tb, substr, start=0, length=2",
         {{TB, 0, "ab"}}},
        {"substring start past the end",
         "tb = \"abcde\"\n varutil source=tb, dest=ta[0], substr, start=6, length=1",
         {{TA, 0, ""}},
         {{120010}}},
        {"substring too long",
         "tb = \"abcde\"\n varutil source=tb, substr, start=4, length=3",
         {{TB, 0, "abcde"}},
         {{120020}}},
        {"deletion of double-byte characters",
         "tb = \"aあいb\"\n varutil source=tb, delete, start=2, length=2",
         {{TB, 0, "ab"}}},
        {"deletion past the end",
         "tb = \"abc\"\n varutil source=tb, delete, start=4, length=1",
         {{TB, 0, "abc"}},
         {{120110}}},
        {"text step on a number", "varutil source=ib, dest=tb, substr, length=1", {}, {{108220}}},
        {"widths and cases",
         "tb = \"aｶﾞ\"\n varutil source=tb, dest=ta[0], full\n varutil source=ta[0], dest=ta[1], half\n"
         " ta[2] = \"ａbＣ\"\n varutil source=ta[2], upperall",
         {{TA, 0, "ａカ゛"}, {TA, 1, "aｶﾞ"}, {TA, 2, "ＡBＣ"}}},
        {"number to text",
         "ib = -42\n db = 2.5\n varutil source=ib, dest=ta[0], convert\n"
         " varutil source=db, dest=ta[1], convert",
         {{TA, 0, "-42"}, {TA, 1, "2.500000"}}},
        {"text with a point into an integer",
         "tb = \"12.5\"\n varutil source=tb, dest=ib, convert",
         {{IB, 0, 12}}},
        {"hexadecimal text", "tb = \"0x1F\"\n varutil source=tb, dest=db, convert", {{DB, 0, 31.0}}},
        {"invalid number text",
         "ib = 5\n tb = \"12a\"\n varutil source=tb, dest=ib, convert\n ib = 6",
         {{IB, 0, 5}},
         {{108210}}},
        {"conversion between numbers", "varutil source=ib, dest=db, convert", {}, {{108200}}},
        {"resize += 10",
         "ia[4] = 5\n varutil source=ia, resize += 10\n ia[14] = 1",
         {{IA, 4, 5}, {IA, 5, 0}, {IA, 14, 1}}},
        {"resize to nothing",
         "varutil source=ia, resize -= 5\n ib = 1",
         {{IB, 0, 0}},
         {},
         {"変更後の配列サイズが不正です。"}},
        {"resize of a two-dimensional array",
         "varutil source=ia2, resize = 9",
         {},
         {},
         {"配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。"}},
        {"insert at 0",
         "ia[0] = 1\n ia[1] = 2\n ia[2] = 3\n varutil source=ia, insert=0",
         {{IA, 0, 0}, {IA, 1, 1}, {IA, 2, 2}, {IA, 3, 3}, {IA, 4, 0}}},
        {"delete index 0",
         "ia[0] = 1\n ia[1] = 2\n ia[2] = 3\n varutil source=ia, remove=0",
         {{IA, 0, 2}, {IA, 1, 3}, {IA, 2, 0}}},
        {"insert and delete out of range",
         "ia[4] = 5\n varutil source=ia, insert=-1\n ib = ia[4]\n"
         " varutil source=ia, remove=99",
         {{IB, 0, 5}, {IA, 4, 0}}},
        {"reset by class",
         "classTwo = 1\n classThree = \"x\"\n ib = 3\n varutil source=ib, reset, int2, text3",
         {{1008, 0, 9}, {1009, 0, "initial"}, {IB, 0, 3}}},
    });
}

TEST(VariableCommandScripts, VariableInformation) {
    // find from=1 skips ia[0] and finds the 4 at index 2; from=3 finds none and gives -1. For
    // smallest, "a" at 1 and 2 ties and the lower index wins. Lengths count characters, so "aあ"
    // gives 2, and firstbyte written into a double arrives as 1.0. An integer answer aimed at a
    // text gives 101140 and leaves tb empty.
    runCases({
        {"value search",
         "ia[0] = 4\n ia[1] = 7\n ia[2] = 4\n varinfo source=ia, target=ib, find, ivalue=4, from=1\n"
         " varinfo source=ia, target=ic[0], find, ivalue=4, from=3",
         {{IB, 0, 2}, {IC, 0, -1}}},
        {"smallest text",
         "ta[0] = \"b\"\n ta[1] = \"a\"\n ta[2] = \"a\"\n varinfo source=ta, target=ib, smallest",
         {{IB, 0, 1}}},
        {"first character code", "tb = \"あい\"\n varinfo source=tb, target=ib, code", {{IB, 0, 0x82A0}}},
        {"kinds, dimensions and lengths",
         "tb = \"aあ\"\n varinfo source=tb, target=ic[0], kind\n varinfo source=ia2, target=ic[1], dimcount\n"
         " varinfo source=ia2, target=ic[2], size2\n varinfo source=tb, target=ic[3], length\n"
         " varinfo source=da, target=ic[4], size1\n varinfo source=tb, target=db, firstbyte",
         {{IC, 0, 3}, {IC, 1, 2}, {IC, 2, 2}, {IC, 3, 2}, {IC, 4, 35}, {DB, 0, 1.0}}},
        {"first byte of an empty text",
         "varinfo source=tb, target=ib, firstbyte",
         {},
         {{101450, "varinfo: firstbyte: the text is empty."}}},
        {"answer into a text", "varinfo source=ia, target=tb, kind", {{TB, 0, ""}}, {{101140}}},
    });
}

TEST(VariableCommandScripts, Math) {
    // With several selectors only the first runs, so sin is taken and cos is ignored. For random,
    // a = b leaves one possible value. crc32 of "123456789" gives 0xCBF43926, the standard CRC-32
    // check value. pow yields 2.75, and written into an integer it becomes 2.
    runCases({
        {"only the first selector", "math target=db, a=0.5, sin, cos", {{DB, 0, std::sin(0.5)}}},
        {"random with a > b", "math target=ib, a=10, b=3, random", {{IB, 0, 7}}},  // 3 + 3499211612 mod 8
        {"random with a = b", "math target=ib, a=-4, b=-4, random", {{IB, 0, -4}}},
        {"text arithmetic",
         "math target=ia[0], text=\"2+3*(4-1)\", calc\n math target=ia[1], text=\"7/0\", calc\n"
         " math target=ia[2], text=\"-5%3\", calc\n math target=ia[3], text=\"12abc\", calc",
         {{IA, 0, 11}, {IA, 1, 7}, {IA, 2, -2}, {IA, 3, 12}}},
        {"absolute values",
         "math target=ib, a=-9, abs\n math target=db, a=-2.5, abs",
         {{IB, 0, 9}, {DB, 0, 2.5}}},
        {"crc-32", "math target=ib, text=\"123456789\", crc32", {{IB, 0, 0xCBF43926ll}}},
        {"a double into an integer", "math target=ib, a=2.75, b=1.0, pow", {{IB, 0, 2}}},
        {"into a text", "math target=tb, a=1.0, sqrt", {}, {{101140}}},
    });
}

TEST(VariableCommandScripts, DepthProjection) {
    // The trailing space matches the leading space of each body line; it is the indentation of the
    // next command.
    constexpr const char* kScales = "da[16] = 100.0\n da[17] = 100.0\n ";
    // da[16] and da[17] are the input scales and da[31] to da[34] the results; a reference depth
    // of 100 in da[27] turns scales of 100 into 200. With ic[7] = 1 the scales pass through
    // unchanged despite da[27] = 300. An array of 33 elements receives only da[31] and da[32], and
    // without ints nothing is written. The c_str() pointer stays valid because the temporary
    // string lasts until runCases returns.
    runCases({
        {"neutral",
         "da[16] = 100.0\n da[17] = 100.0\n depth ints=ic, doubles=da",
         {{DA, 31, 0.0}, {DA, 32, 0.0}, {DA, 33, 100.0}, {DA, 34, 100.0}}},
        {"reference depth +100 doubles the scales",
         (std::string(kScales) + "da[27] = 100.0\n depth ints=ic, doubles=da").c_str(),
         {{DA, 33, 200.0}, {DA, 34, 200.0}}},
        {"the fixed case",
         "da[16] = 50.0\n da[17] = 70.0\n da[27] = 300.0\n ic[7] = 1\n depth ints=ic, doubles=da",
         {{DA, 33, 50.0}, {DA, 34, 70.0}}},
        {"33 elements take x and y only",
         "dc[16] = 100.0\n dc[17] = 100.0\n dc[6] = 10.0\n depth ints=ic, doubles=dc",
         {{DC, 31, 10.0}, {DC, 32, 0.0}}},
        {"an array missing", "da[16] = 100.0\n depth doubles=da", {{DA, 33, 0.0}}},
        {"a text array", "depth ints=ic, doubles=ta", {}, {}},  // three elements: no result has one
    });
}

// Indexes, starts, lengths and counts far outside what a variable holds give the commands' errors or defined
// results.
TEST(VariableCommandScripts, HostileIndexesAndCounts) {
    // abs of the smallest integer gives the smallest integer back, and the random range starts
    // here.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // resize *= 1000000 asks for 5000000 elements, above the limit of 4000000, so the array keeps
    // ia[4] and the script stops before ib = 1. A search from -9 starts at index 0 and finds the 4
    // there; from the largest index it finds nothing and gives -1; smallest from -3 to 99 covers
    // the whole array, and from 2 to 1 covers nothing, giving -1. For the text arithmetic: "1"
    // followed by 600 copies of "+1" is 1201 bytes; the first 1023 hold "1" and 511 more "+1",
    // giving 512. calc and crc32 without a text write 0.
    runCases({
        {"substring start far past the end",
         "tb = \"abcde\"\n varutil source=tb, dest=ta[0], substr, start=0x7FFFFFFFFFFFFFFF, length=1",
         {{TA, 0, ""}},
         {{120010}}},
        {"substring length far past the end",
         "tb = \"abcde\"\n varutil source=tb, dest=ta[0], substr, start=2, length=0x7FFFFFFFFFFFFFFF",
         {{TA, 0, ""}},
         {{120020}}},
        {"negative starts mean the first character, negative lengths nothing",
         "tb = \"abcde\"\n varutil source=tb, dest=ta[0], substr, start=-5, length=2\n"
         " varutil source=tb, dest=ta[1], substr, start=0x8000000000000000, length=-3\n"
         " varutil source=tb, dest=ta[2], delete, start=-1, length=-9",
         {{TA, 0, "ab"}, {TA, 1, ""}, {TA, 2, "abcde"}}},
        {"resizing beyond the element limit",
         "ia[4] = 5\n varutil source=ia, resize *= 1000000\n ib = 1",
         {{IA, 4, 5}, {IB, 0, 0}},
         {{101100, "An array may hold at most 4000000 elements."}}},
        {"a resize that wraps past the largest count",
         "ia[4] = 2\n varutil source=ia, resize += 0x7FFFFFFFFFFFFFFF",
         {{IA, 4, 2}},
         {},
         {"変更後の配列サイズが不正です。"}},
        {"inserting and deleting at the far ends of the index range",
         "ia[3] = 4\n ia[4] = 5\n varutil source=ia, insert=0x7FFFFFFFFFFFFFFF\n"
         " varutil source=ia, remove=0x8000000000000000",
         {{IA, 3, 4}, {IA, 4, 0}}},
        {"searches from starts and to ends outside the array",
         "ia[0] = 4\n ia[1] = 7\n ta[0] = \"b\"\n ta[1] = \"a\"\n ta[2] = \"c\"\n ib = 5\n"
         " varinfo source=ia, target=ic[0], find, ivalue=4, from=-9\n"
         " varinfo source=ia, target=ic[1], find, ivalue=4, from=0x7FFFFFFFFFFFFFFF\n"
         " varinfo source=ta, target=ic[2], smallest, from=-3, to=99\n"
         " varinfo source=ta, target=ic[3], smallest, from=2, to=1\n"
         " varinfo source=ia, target=ib, smallest, from=0, to=4\n"
         " varinfo source=ia, target=ic[4], size8",
         {{IC, 0, 0}, {IC, 1, -1}, {IC, 2, 1}, {IC, 3, -1}, {IB, 0, 5}, {IC, 4, 0}}},
        {"a source element outside the array",
         "varinfo source=ta[7], target=ib, length",
         {},
         {{107010, "A subscript is outside the array."}}},
        {"random over the whole 64-bit range",
         "math target=ib, a=0x8000000000000000, b=0x7FFFFFFFFFFFFFFF, random",
         {{IB, 0, kMin + 3499211612ll}}},
        {"the absolute value of the smallest integer",
         "math target=ib, a=0x8000000000000000, abs",
         {{IB, 0, kMin}}},
        {"text arithmetic reads the first 1023 bytes",
         "tb = \"1\"\n loop 600\n tb += \"+1\"\n end\n math target=ib, text=tb, calc",
         {{IB, 0, 512}}},
        {"text functions without a text",
         "ib = 5\n ic[0] = 5\n math target=ib, calc\n math target=ic[0], crc32",
         {{IB, 0, 0}, {IC, 0, 0}}},
        {"a short integer array reads 0 past its end",
         "da[16] = 100.0\n da[17] = 100.0\n da[6] = 10.0\n depth ints=ib, doubles=da",
         {{DA, 31, 10.0}, {DA, 33, 100.0}}},
        {"raising D[8] by 100 halves k1 only",
         "da[16] = 100.0\n da[17] = 100.0\n da[6] = 10.0\n da[8] = 100.0\n depth ints=ic, doubles=da",
         {{DA, 31, 5.0}, {DA, 33, 100.0}, {DA, 34, 100.0}}},
        {"one-element and integer arrays as the double array",
         "db = 7.0\n ia[0] = 3\n depth ints=ic, doubles=db\n depth ints=ic, doubles=ia",
         {{DB, 0, 7.0}, {IA, 0, 3}}},
    });
}

}  // namespace
}  // namespace qalen::test
