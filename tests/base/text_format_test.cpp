/*
 * Tests formatText, a printf-like engine that takes a format text, a list of FormatArg values
 * (64-bit integers, doubles or strings) and a byte limit. The first two tests use snprintf as the
 * reference for single conversions with arguments of the right kind. The rest pin the engine's own
 * rules: what missing or mismatched arguments print, length modifiers that narrow, unknown
 * directives copied as text, double-byte characters that are never split or mistaken for '%', and
 * output cut at the limit however large a width or precision is requested.
 */
#include "base/text_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace qalen {
namespace {

// The default limit; the size tests expect a result cut to exactly this many bytes.
constexpr std::size_t kLimit = 1023;

std::string format(std::string_view text, std::vector<FormatArg> args = {}, std::size_t limit = kLimit) {
    return formatText(text, args, limit);
}

// Inserts "ll" before the conversion character so the C library reads a 64-bit argument.
std::string withLongLong(const std::string& directive) {
    // For example, "%08x" becomes "%08llx": the last character is the conversion and everything
    // before it is kept.
    return directive.substr(0, directive.size() - 1) + "ll" + directive.back();
}

// Where our rules and C's agree (one conversion, an argument of the right kind), the C library is the oracle.
TEST(FormatText, IntegerConversionsMatchC) {
    const char* directives[] = {"%d",      "%5d",   "%-5d", "%05d", "%+d",   "% d",   "%.3d",   "%8.3d",
                                "%-+8.3d", "%.0d",  "%x",   "%#x",  "%#X",   "%08x",  "%#010x", "%o",
                                "%#o",     "%#.0o", "%u",   "%i",   "%+05i", "% 05d", "%X",     "%-#12o"};
    // Both 64-bit extremes are included, so the engine must print whole 64-bit values as %lld
    // does, including kMin, which has no positive counterpart.
    const std::int64_t values[] = {0,
                                   1,
                                   -1,
                                   42,
                                   -42,
                                   123456789,
                                   std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
    for (const char* directive : directives) {
        for (std::int64_t v : values) {
            char expected[128];
            // v is passed as long long, so only the ll form makes snprintf read the full argument.
            std::snprintf(expected, sizeof expected, withLongLong(directive).c_str(),
                          static_cast<long long>(v));
            EXPECT_EQ(format(directive, {v}), expected) << directive << " " << v;
        }
    }
}

TEST(FormatText, FloatingConversionsMatchC) {
    // High precisions such as %.40f and %.20e and the %a hexadecimal forms are compared too, so
    // the engine's rounding must match the C library digit for digit.
    const char* directives[] = {"%f",      "%.0f", "%#.0f", "%10.3f", "%-10.3f", "%+f",   "% f",
                                "%010.2f", "%e",   "%.2e",  "%E",     "%#.0e",   "%g",    "%G",
                                "%.3g",    "%#g",  "%#.3g", "%10g",   "%-12G",   "%.0g",  "%a",
                                "%A",      "%.2a", "%.40f", "%.20e",  "%015e",   "%+.1a", "%#.0a"};
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -2.25,
                             1e-5,
                             123456.789,
                             1e300,
                             0.1,
                             2.5,
                             99999.5,
                             1e-300,
                             1e15,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const char* directive : directives) {
        for (double v : values) {
            // The longest expected text, %.40f of 1e300, is 301 + 1 + 40 = 342 characters, which
            // fits in the buffer and stays under kLimit, so the limit never affects this
            // comparison.
            char expected[512];
            std::snprintf(expected, sizeof expected, directive, v);
            EXPECT_EQ(format(directive, {v}), expected) << directive << " " << v;
        }
    }
}

TEST(FormatText, EngineRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string format;
        std::vector<FormatArg> args;
        std::string expected;
    };
    // Missing arguments print as zero for numbers and as empty text for %s. A number passed to %s
    // prints in its shortest form, such as "1.5", and text passed to a number conversion reads as
    // 0. Doubles passed to %d truncate, with NaN and out-of-range values giving INT64_MIN. hh and
    // h keep the low 8 and 16 bits, so 300 gives 44 and 70000 gives 4464. A negative * width
    // left-aligns, while a negative * precision falls back to the default of six.
    const std::vector<Case> cases = {
        {"plain text", {}, "plain text"},
        {"100%%", {}, "100%"},
        {"[%s]ファイル", {std::string("a.png")}, "[a.png]ファイル"},
        // Missing arguments.
        {"%s%s%s", {}, ""},
        {"%d %s|%f", {}, "0 |0.000000"},
        {"%*d", {}, "0"},
        // %n writes nothing and takes no argument.
        {"%n", {}, ""},
        {"abc%n%d", {std::int64_t{5}}, "abc5"},
        // Arguments of the other kind.
        {"%d", {3.9}, "3"},
        {"%d", {-3.9}, "-3"},
        {"%d", {nan}, "-9223372036854775808"},
        {"%d", {1e300}, "-9223372036854775808"},
        {"%d|%x", {std::string("12"), std::string("ab")}, "0|0"},
        {"%s|%s", {std::int64_t{-42}, 1.5}, "-42|1.5"},
        {"%f", {std::int64_t{2}}, "2.000000"},
        {"%e", {std::string("x")}, "0.000000e+00"},
        // 64-bit integers whole; hh and h narrow.
        {"%d", {std::int64_t{1} << 40}, "1099511627776"},
        {"%ld|%lld|%I64d|%I32d",
         {std::int64_t{1} << 40, std::int64_t{-1}, std::int64_t{7}, std::int64_t{8}},
         "1099511627776|-1|7|8"},
        {"%u", {std::int64_t{-1}}, "18446744073709551615"},
        {"%hhd|%hd|%hu|%hhx",
         {std::int64_t{300}, std::int64_t{70000}, std::int64_t{-1}, std::int64_t{-1}},
         "44|4464|65535|ff"},
        {"%p", {std::int64_t{255}}, "000000FF"},
        // Widths and precisions from arguments.
        {"%*d|", {std::int64_t{5}, std::int64_t{42}}, "   42|"},
        {"%*d|", {std::int64_t{-5}, std::int64_t{42}}, "42   |"},
        {"%.*f", {std::int64_t{2}, 1.005}, "1.00"},
        {"%.*f", {std::int64_t{-1}, 1.5}, "1.500000"},
        // Texts and characters.
        {"%5s|%-5s|%05s", {std::string("ab"), std::string("cd"), std::string("ef")}, "   ab|cd   |000ef"},
        {"%.2s", {std::string("abcdef")}, "ab"},
        {"%.1s|%.3s", {std::string("\x82\xA0x"), std::string("\x82\xA0x")}, "|\x82\xA0x"},
        {"%s", {std::string("%d%n%s")}, "%d%n%s"},  // arguments are never read as formats
        {"%c%c%c", {std::int64_t{65}, std::string("xyz"), std::int64_t{0x142}}, "AxB"},
        {"%3c|%-3c|", {std::int64_t{65}, std::int64_t{66}}, "  A|B  |"},
        {"<%c>", {std::int64_t{0}}, "<>"},
        // Unknown and unfinished conversions are copied.
        {"%y|%5k|%-#w", {}, "%y|%5k|%-#w"},
        {"abc%", {}, "abc%"},
        {"%-", {}, "%-"},
        {"%l", {}, "%l"},
        // A '%' that is the second byte of a double-byte character is text.
        {"\x81%d", {std::int64_t{5}}, "\x81%d"},
        {"%\x82\xA0", {}, "%\x82\xA0"},
        {"abc\x82", {}, "abc\x82"},  // a lone final lead byte stays
    };
    // For %c, the low byte of an integer or the first character of a text is used (0x142 gives
    // 'B'), and a zero byte is not written. A precision that would end inside a double-byte
    // character drops that whole character.
    for (const Case& c : cases) EXPECT_EQ(format(c.format, c.args), c.expected) << c.format;
}

TEST(FormatText, HostileSizesStayWithinTheLimit) {
    const std::int64_t one = 1;
    // A width of 999999 would need a million bytes. The padding is cut at kLimit, and because
    // right alignment puts the digit last, only spaces remain.
    const std::string big = format("%999999d", {one});
    EXPECT_EQ(big, std::string(kLimit, ' '));
    const std::string left = format("%-999999d", {one});
    EXPECT_EQ(left.size(), kLimit);
    // With left alignment the digit comes first, so it survives the cut.
    EXPECT_EQ(left.substr(0, 2), "1 ");
    EXPECT_EQ(format("%.999999d", {one}), std::string(kLimit, '0'));
    // A width too large even for 64 bits still yields exactly kLimit bytes and does not fail.
    EXPECT_EQ(format("%99999999999999999999999d", {one}).size(), kLimit);
    EXPECT_EQ(format("%.99999999999999999999999f", {1.0}).substr(0, 4), "1.00");
    EXPECT_EQ(format("%.5000e", {1.0}).size(), kLimit);
    // A * width of INT64_MIN cannot be negated in int64 to left-align, and the result is still
    // capped at kLimit.
    EXPECT_EQ(format("%*d", {std::numeric_limits<std::int64_t>::min(), one}).size(), kLimit);
    EXPECT_EQ(format("%s", {std::string(5000, 'x')}), std::string(kLimit, 'x'));
}

TEST(FormatText, TruncationNeverSplitsADoubleByteCharacter) {
    std::string kana;
    for (int i = 0; i < 600; ++i) kana += "\x82\xA0";
    // 600 two-byte characters make 1200 bytes. A cut at 1023 would fall inside the 512th
    // character, so it falls back to 1022 bytes, which is 511 whole characters.
    EXPECT_EQ(format(kana), kana.substr(0, 1022));
    EXPECT_EQ(format(std::string(1022, 'a') + "\x82\xA0"), std::string(1022, 'a'));
    // 1021 + 2 = 1023 bytes fit the limit exactly, so the character is kept whole.
    EXPECT_EQ(format(std::string(1021, 'a') + "\x82\xA0"), std::string(1021, 'a') + "\x82\xA0");
    EXPECT_EQ(format("%s", {std::string(1022, 'a') + "\x82\xA0"}), std::string(1022, 'a'));
    EXPECT_EQ(format("abc", {}, 0), "");
    // A limit of 1 cannot hold the two bytes, so nothing is written rather than half a character.
    EXPECT_EQ(format("\x82\xA0", {}, 1), "");
}

}  // namespace
}  // namespace qalen
