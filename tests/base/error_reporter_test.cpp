/*
 * Tests EngineErrorReporter, ErrorTextTable and showMessage against a recording sink. Error text
 * files are built in memory with ByteWriter. The reporter picks built-in texts first, then the
 * loaded table, then a fallback. It fills in printf-style arguments and adds a location header
 * when a ScriptLocationProvider reports a position. It then cuts the text to 1023 bytes at a CP932
 * character boundary. Each report writes its stop flag into a shared byte and is recorded by the
 * sink, while only the first report asks for a dialog.
 */
#include "base/error_reporter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/cp932.hpp"
#include "base/show_message.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen {
namespace {

std::string sjis(std::string_view utf8) {
    return cp932::fromUtf8(utf8).value();
}
std::string utf8(std::string_view cp932Text) {
    return cp932::toUtf8(cp932Text);
}

Bytes errorTextFile(const std::vector<std::pair<std::uint32_t, std::string>>& records,
                    std::optional<std::uint32_t> count = std::nullopt) {
    ByteWriter w;
    // Header: the magic, then u32 100, the record count and a zero. Passing a count overrides the
    // real number of records, so a test can describe records that are not in the file.
    w.text("QVE0").u32(100).u32(count.value_or(static_cast<std::uint32_t>(records.size()))).u32(0);
    for (const auto& [code, text] : records) w.u32(code).cstring(text);
    return w.take();
}

// Returning nullopt from where stands for no script position, which makes the reporter add no
// header.
class FixedLocation : public ScriptLocationProvider {
  public:
    std::optional<ScriptLocation> currentLocation() const override { return where; }
    std::optional<ScriptLocation> where;
};

class ErrorReporterTest : public ::testing::Test {
  protected:
    const ReportedError& last() { return sink.errors.back(); }

    testing::RecordingMessageSink sink;
    // The reporter writes each report's stop flag into this byte, and the tests read it back.
    std::uint8_t errorStop = 0;
    EngineErrorReporter reporter{sink, errorStop};
    FixedLocation location;
};

TEST_F(ErrorReporterTest, BuiltInTexts) {
    struct Case {
        int code;
        std::vector<ErrorArg> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {100010, {}, "メモリ不足です。"},
        {104010, {std::string("a.png")}, "[a.png]ファイルを\n読み込めませんでした。"},
        {104030, {std::string("")}, "メモリ不足のため[]ファイルを\n読み込めませんでした。"},
        {104060, {std::string("bg\\sky.png")}, "[bg\\sky.png]ファイルが\n存在しません。"},
        {104100,
         {std::string("data.qpf"), std::string("x.ogg")},
         "パックファイル中に破損ファイルが見つかりました。\n\nPacFile = data.qpf\nFile = x.ogg"},
        {104110, {}, "フォルダの数が多すぎます。"},
        {104111, {}, "フォルダの階層が深すぎます。"},
        {104120, {std::string("p.qpf")}, "パックファイル仕様が現在の仕様と一致しません。\n\n[p.qpf]"},
        {104130, {std::int64_t{32}}, "パックファイルを同時に扱えるのは 32 個までです。"},
        {104140, {std::int64_t{65536}}, "パックファイル内に含まれるファイルが、合計 65536 個を超えました。"},
        {104150, {std::string("a.txt")}, "パックファイル内のファイル\n[a.txt]が\n重複しています。"},
        {106010, {std::string("b")}, "メモリ不足により\n[b]ファイルを展開出来ませんでした。"},
        {900040,
         {std::string("c")},
         "[内部エラー]\n\nバッファ不足により\n[c]ファイルを展開出来ませんでした。"},
        {901040,
         {std::string("d.qpf")},
         "[内部エラー]\n\nパックファイル[d.qpf]が\nオープンできませんでした。"},
        {123456,
         {},
         "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。"},
    };
    for (const Case& c : cases) {
        // No location provider is set here, so every text comes back without a header and with an
        // empty file.
        reporter.report(c.code, c.args, true);
        EXPECT_EQ(last().code, c.code);
        EXPECT_EQ(utf8(last().text), c.expected) << c.code;
        EXPECT_TRUE(last().file.empty());
    }
}

TEST_F(ErrorReporterTest, GameTextsBuiltInsFirstThenTableThenFallback) {
    // 104060 also has a built-in text, and 500001 appears twice, so the lookup order and the
    // handling of duplicates can both be observed.
    ASSERT_TRUE(reporter.loadErrorTexts(errorTextFile({
        {104060, "game's own text"},
        {500000, sjis("変数[%s]の値 %d が範囲外です。")},
        {500001, "first"},
        {500001, "second"},
        {500002, "%s%s%s%n%d"},
    })));
    reporter.report(104060, {std::string("x")}, false);
    // The built-in text wins over the game's own entry for the same code.
    EXPECT_EQ(utf8(last().text), "[x]ファイルが\n存在しません。");
    reporter.report(500000, {std::string("v"), std::int64_t{-7}}, false);
    EXPECT_EQ(utf8(last().text), "変数[v]の値 -7 が範囲外です。");
    reporter.report(500001, {}, false);
    EXPECT_EQ(last().text, "first");
    reporter.report(500002, {}, false);  // conversions without arguments
    // With no arguments, each %s and %n adds nothing and %d prints 0.
    EXPECT_EQ(last().text, "0");
    reporter.report(500003, {}, false);
    EXPECT_EQ(last().text, reporter.builtInTexts().fallback());
}

TEST_F(ErrorReporterTest, LocationHeaderWhileAScriptRuns) {
    ASSERT_TRUE(reporter.loadErrorTexts(errorTextFile({{500000, "bad %s"}})));
    reporter.setLocationProvider(&location);

    reporter.report(500000, {std::string("arg")}, true);  // no thread current
    EXPECT_EQ(last().text, "bad arg");
    EXPECT_EQ(reporter.lastReportFile(), "");
    // With no location, the last report file is empty and the line is 1.
    EXPECT_EQ(reporter.lastReportLine(), 1);

    location.where = ScriptLocation{"main.src", 12};
    reporter.report(500000, {std::string("arg")}, true);
    EXPECT_EQ(utf8(last().text), "[対象ファイル]\nmain.src\n\n[場所]\n12 行目\n\n[内容]\n\nbad arg");
    EXPECT_EQ(last().file, "main.src");
    EXPECT_EQ(last().line, 12);
    EXPECT_EQ(reporter.lastReportFile(), "main.src");
    EXPECT_EQ(reporter.lastReportLine(), 12);

    // A '%' in the file name is text, never a conversion.
    location.where = ScriptLocation{"%s%n%d.src", 3};
    reporter.report(500000, {std::string("arg")}, true);
    EXPECT_EQ(utf8(last().text), "[対象ファイル]\n%s%n%d.src\n\n[場所]\n3 行目\n\n[内容]\n\nbad arg");

    // Even with a location available, this call adds no header and resets the last file and line.
    reporter.reportWithoutLocation(500000, {std::string("arg")}, true);
    EXPECT_EQ(last().text, "bad arg");
    EXPECT_EQ(last().file, "");
    EXPECT_EQ(reporter.lastReportFile(), "");  // reset by every report
    EXPECT_EQ(reporter.lastReportLine(), 1);
}

TEST_F(ErrorReporterTest, StopFlagIsStoredNotCombined) {
    const std::vector<std::pair<bool, std::uint8_t>> steps = {
        {false, 0}, {true, 1}, {true, 1}, {false, 0}, {true, 1}};
    for (const auto& [stop, expected] : steps) {
        reporter.report(100010, {}, stop);
        EXPECT_EQ(errorStop, expected);
        EXPECT_EQ(last().stop, stop);
    }
}

TEST_F(ErrorReporterTest, DialogShownForTheFirstReportOnly) {
    reporter.report(100010, {}, false);
    reporter.report(100010, {}, true);
    // The dialog was already shown, so a new title is only recorded with the report and does not
    // bring the dialog back.
    reporter.setDialogTitle("License Information");
    reporter.report(100010, {}, true);
    ASSERT_EQ(sink.errors.size(), 3u);  // every report is recorded
    EXPECT_TRUE(sink.errors[0].showDialog);
    EXPECT_FALSE(sink.errors[1].showDialog);
    EXPECT_FALSE(sink.errors[2].showDialog);
    EXPECT_EQ(sink.errors[0].dialogTitle, "QA-LEN Debug Info.");
    EXPECT_EQ(sink.errors[2].dialogTitle, "License Information");
    EXPECT_TRUE(reporter.dialogShown());
    EXPECT_EQ(errorStop, 1);  // the later report's stop still applies
}

TEST_F(ErrorReporterTest, ComposedTextIsCutAt1023BytesBetweenCharacters) {
    std::string kana;
    for (int i = 0; i < 700; ++i) kana += "\x82\xA0";
    ASSERT_TRUE(reporter.loadErrorTexts(errorTextFile({{500000, kana}, {500001, "%s"}})));
    reporter.setLocationProvider(&location);

    reporter.report(500000, {}, true);
    // 700 characters make 1400 bytes. Cutting at 1023 would split the 512th character, so the text
    // keeps 511 characters, which is 1022 bytes.
    EXPECT_EQ(last().text, kana.substr(0, 1022));

    reporter.report(500001, {std::string(4095, 'x')}, true);  // a script text of the largest size
    EXPECT_EQ(last().text, std::string(1023, 'x'));

    location.where = ScriptLocation{"a.src", 1};  // the header shifts the text by an odd number of bytes
    reporter.report(500000, {}, true);
    const std::string& text = last().text;
    EXPECT_LE(text.size(), 1023u);
    EXPECT_GE(text.size(), 1022u);
    EXPECT_EQ(text.substr(text.size() - 2), "\x82\xA0");
    // If fitLength returns the full size, the cut did not leave half a character at the end.
    EXPECT_EQ(cp932::fitLength(text, text.size()), text.size());
}

// A long script file name of double-byte characters can make the location header alone longer than the
// limit; the text is then the longest prefix of header and message together, like any other over-long text.
TEST_F(ErrorReporterTest, AnOverLongHeaderIsCutWithTheWholeText) {
    std::string kana;
    for (int i = 0; i < 600; ++i) kana += "\x82\xA0";
    const std::string body = "\x82\xA2\x82\xA4";  // two double-byte characters
    ASSERT_TRUE(reporter.loadErrorTexts(errorTextFile({{500000, body}, {500001, "b"}})));
    reporter.setLocationProvider(&location);
    auto header = [](const std::string& file) {
        return sjis("[対象ファイル]\n") + file + sjis("\n\n[場所]\n12 行目\n\n[内容]\n\n");
    };
    // The 15 bytes before the file name are odd, so kana in the name end at odd offsets such as
    // 1023. A leading x makes them end at even offsets, and the cut moves back to 1022.
    ASSERT_EQ(header("").size(), 41u);
    struct Case {
        std::string file;
        int code;
        std::size_t expectedBytes;  // of header and message together
    };
    const std::vector<Case> cases = {
        {kana, 500000, 1023},                    // the file name's characters end exactly at the limit
        {"x" + kana, 500000, 1022},              // a character of the file name straddles the limit
        {"x" + kana, 500001, 1022},              // ... and the message begins with a single-byte character
        {std::string(981, 'f'), 500000, 1022},   // the header fills 1022 bytes; the message's first
                                                 // character straddles the limit
        {std::string(980, 'f'), 500000, 1023},   // room for the message's first character
        {std::string(982, 'f'), 500001, 1023},   // the header alone fills the limit
        {std::string(1200, 'f'), 500001, 1023},  // an ASCII header longer than the limit
    };
    // Header and message are cut as one text; last().file still holds the full, uncut name.
    for (const Case& c : cases) {
        location.where = ScriptLocation{c.file, 12};
        reporter.report(c.code, {}, true);
        const std::string whole = header(c.file) + (c.code == 500000 ? body : "b");
        EXPECT_EQ(last().text, whole.substr(0, c.expectedBytes)) << c.file.size() << " bytes of file name";
        EXPECT_EQ(last().file, c.file);
    }
}

TEST_F(ErrorReporterTest, LibraryNoticesAreNotCut) {
    reporter.report(100000, {}, true);
    EXPECT_GT(last().text.size(), 1023u);
    // rfind with position 0 only matches at the start, so this checks that the notice begins with
    // the heading.
    EXPECT_EQ(utf8(last().text).rfind("■ライセンスについて\n", 0), 0u);
    EXPECT_NE(last().text.find("libpng"), std::string::npos);
    EXPECT_NE(last().text.find("Xiph.org"), std::string::npos);
}

TEST(ErrorTextTable, ReadsRecords) {
    // Duplicate codes all count toward size, but find returns the first record with that code.
    auto table = ErrorTextTable::parse(errorTextFile({{1, "one"}, {2, ""}, {1, "again"}}));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 3u);
    EXPECT_EQ(*table->find(1), "one");
    EXPECT_EQ(*table->find(2), "");
    EXPECT_EQ(table->find(3), nullptr);
    // A negative code matches no stored code.
    EXPECT_EQ(table->find(-1), nullptr);

    auto empty = ErrorTextTable::parse(errorTextFile({}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
}

TEST(ErrorTextTable, KeepsTheFirst256Records) {
    std::vector<std::pair<std::uint32_t, std::string>> records;
    for (std::uint32_t i = 0; i < 300; ++i) {
        std::string text = "t";
        text += std::to_string(i);
        records.emplace_back(500000 + i, text);
    }
    auto table = ErrorTextTable::parse(errorTextFile(records));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 256u);
    EXPECT_EQ(*table->find(500255), "t255");
    EXPECT_EQ(table->find(500256), nullptr);

    // Records beyond the 256th are not read, so damage there does not matter.
    Bytes image = errorTextFile(records, 100000);
    EXPECT_TRUE(ErrorTextTable::parse(image));
}

TEST(ErrorTextTable, DamagedFiles) {
    const Bytes good = errorTextFile({{500000, "abc"}, {500001, "de"}});
    // Every truncation cuts the header or a record.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(ErrorTextTable::parse(ByteSpan(good.data(), size))) << size;
    // Only the complete image parses.
    EXPECT_TRUE(ErrorTextTable::parse(good));

    const std::vector<Bytes> damaged = {
        errorTextFile({{1, "a"}}, 2),           // fewer records than counted
        errorTextFile({{1, "a"}}, 0xFFFFFFFF),  // a lying count
    };
    for (const Bytes& image : damaged) EXPECT_FALSE(ErrorTextTable::parse(image));
    Bytes noTerminator = errorTextFile({{1, "abc"}});
    // Dropping the last byte removes the NUL that ends the final text.
    noTerminator.pop_back();
    EXPECT_FALSE(ErrorTextTable::parse(noTerminator));
}

TEST_F(ErrorReporterTest, DamagedErrorTextFileIsReported) {
    ASSERT_TRUE(reporter.loadErrorTexts(errorTextFile({{500000, "kept"}})));
    // The count claims 5 records where only 1 exists, so loading fails.
    Bytes broken = errorTextFile({{500001, "x"}}, 5);
    EXPECT_FALSE(reporter.loadErrorTexts(broken));
    ASSERT_EQ(sink.errors.size(), 1u);
    // The failure is reported with the built-in file-load text naming the error text file, and the
    // report stops.
    EXPECT_EQ(utf8(last().text), "[qvbin\\qve.qbn]ファイルを\n読み込めませんでした。");
    EXPECT_TRUE(last().stop);
    EXPECT_EQ(errorStop, 1);
    // The failed load leaves the previously loaded table in place.
    EXPECT_EQ(reporter.textOf(500000), "kept");
}

TEST(ShowMessage, FormatsWithinTheLimit) {
    testing::RecordingMessageSink sink;
    // %n produces no output, and the second %s has no argument left, so it adds nothing.
    showMessage(sink, "Error No.0001", "%s = %d%n%s", {std::string("x"), std::int64_t{5}});
    showMessage(sink, "c", "%s", {std::string(3000, 'y')});
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].caption, "Error No.0001");
    EXPECT_EQ(sink.messages[0].text, "x = 5");
    // The 3000-byte argument is cut to the same 1023-byte limit that reports use.
    EXPECT_EQ(sink.messages[1].text, std::string(1023, 'y'));
}

}  // namespace
}  // namespace qalen
