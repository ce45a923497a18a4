/*
 * Checks the exact JSON that runReportJson makes from a RunReport: a full report with every kind
 * of field, an empty one, and a variable with more values than the listing limit. The report's
 * CP932 texts come out as UTF-8 with JSON escapes, numbers are printed in full, and values that
 * JSON cannot hold are written as strings. The golden text is compared whole, so any change in
 * spacing, key order or line breaks shows up here.
 */
#include "core/run_report.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qalen {
namespace {

TEST(RunReport, JsonMatchesTheGoldenText) {
    RunReport report;
    report.frames = 120;
    report.ended = RunEnd::Error;
    // "エラー" then "表" (whose trail byte is '\'), a quote, a tab, a bell and an unmapped pair 85 40.
    report.errors.resize(2);
    report.errors[0].code = 901020;
    report.errors[0].text = "\x83\x47\x83\x89\x81\x5B \x95\x5C \"q\"\t\a\x85\x40";
    report.errors[0].stop = true;
    report.errors[0].file = "main.src";
    report.errors[0].line = 12;
    report.errors[1].code = 104010;  // no script was current
    // This error has no file, so its JSON line ends after "stop"; the "file" and "line" keys are
    // written only for the first error.
    report.errors[1].text = "[a.png]\nmissing";
    report.messages.push_back({"\x8F\xEE\x95\xF1", "line1\r\nline2"});  // caption "情報"
    using Kind = ReportVariable::Kind;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The int64 extremes must be printed digit for digit, with no rounding through double.
    ReportVariable integers{
        .number = 1000,
        .kind = Kind::Int,
        .dims = {3},
        .ints = {std::numeric_limits<std::int64_t>::min(), 0, std::numeric_limits<std::int64_t>::max()}};
    // This list covers the double cases: -0.0 keeps its sign, 3.0 keeps its ".0", 1e300 prints as
    // 1e+300, the smallest denormal 5e-324 survives, and NaN and the infinities become the strings
    // "nan", "inf" and "-inf" because JSON has no literal for them.
    ReportVariable doubles{
        .number = 1001,
        .kind = Kind::Double,
        .dims = {2, 4},
        .doubles = {0.1, -0.0, 3.0, 1e300, 5e-324, std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}};
    // A text variable with no dims still gets an empty "dims": [] in the output.
    ReportVariable texts{.number = 1002, .kind = Kind::Text, .texts = {"\x82\xA0"}};  // "あ"
    // A filler may stop early and mark the variable itself.
    ReportVariable cut{.number = 1003, .kind = Kind::Int, .dims = {100000}, .ints = {7}, .truncated = true};
    // The variables are listed in the order given here, not sorted by number.
    report.variables = {integers, doubles, texts, cut};

    const std::string expected = R"({
  "frames": 120,
  "ended": "error",
  "errors": [
    { "code": 901020, "text": "エラー 表 \"q\"\t\u0007・", "stop": true, "file": "main.src", "line": 12 },
    { "code": 104010, "text": "[a.png]\nmissing", "stop": false }
  ],
  "messages": [
    { "caption": "情報", "text": "line1\r\nline2" }
  ],
  "variables": [
    { "number": 1000, "kind": "int", "dims": [3], "values": [-9223372036854775808, 0, 9223372036854775807] },
    { "number": 1001, "kind": "double", "dims": [2, 4], "values": [0.1, -0.0, 3.0, 1e+300, 5e-324, "nan", "inf", "-inf"] },
    { "number": 1002, "kind": "text", "dims": [], "values": ["あ"] },
    { "number": 1003, "kind": "int", "dims": [100000], "values": [7], "truncated": true }
  ]
}
)";
    EXPECT_EQ(runReportJson(report), expected);
}

// A default RunReport has 0 frames, ends with "frames" and has three empty lists, each still
// written as [].
TEST(RunReport, EmptyReportAndEveryEnding) {
    RunReport report;
    EXPECT_EQ(runReportJson(report),
              "{\n  \"frames\": 0,\n  \"ended\": \"frames\",\n  \"errors\": [],\n  \"messages\": [],\n"
              "  \"variables\": []\n}\n");
    EXPECT_STREQ(runEndName(RunEnd::Quit), "quit");
    EXPECT_STREQ(runEndName(RunEnd::Closed), "closed");
}

// With exactly the limit, every value is listed and no "truncated" key appears; with one value
// more, the listing still stops at the limit and "truncated": true is added.
TEST(RunReport, ListsAtMostTheLimitOfValues) {
    for (std::size_t count : {kReportValueLimit, kReportValueLimit + 1}) {
        RunReport report;
        ReportVariable big{.number = 2000, .dims = {static_cast<std::int64_t>(count)}};
        big.ints.assign(count, 5);
        report.variables.push_back(big);
        std::string json = runReportJson(report);
        std::size_t listed = 0;
        // Every value after the first follows ", ", so " 5" counts them; the first follows "["
        // directly and is counted separately below. The number 2000 and the dims list contain no "
        // 5", so they do not add to the count.
        for (std::size_t at = json.find(" 5"); at != std::string::npos; at = json.find(" 5", at + 1))
            ++listed;
        std::size_t first = json.find("[5") != std::string::npos ? 1 : 0;
        EXPECT_EQ(listed + first, kReportValueLimit) << count;
        EXPECT_EQ(json.find("\"truncated\": true") != std::string::npos, count > kReportValueLimit) << count;
    }
}

}  // namespace
}  // namespace qalen
