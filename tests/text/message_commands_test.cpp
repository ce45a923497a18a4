// The message record in assembled scripts: appending text and values, closing, emptying, and the system
// variables 122 (text) and 123 (codes).
#include <gtest/gtest.h>

#include "support/game_folder.hpp"
#include "support/run_headless.hpp"
#include "text/text_script_rig.hpp"

namespace qalen::test {
namespace {

// The variable numbers the rig declares for i, t and c, so checks on T and C read what the
// appended lines copied from $122 and $123.
constexpr std::uint32_t I = 1000, T = 1001, C = 1002;

// One case: a script body and its expectations after a single frame, where checks compare
// variables, errors lists the expected error codes in order, and after runs further assertions
// against the rig.
struct MessageCase {
    const char* what;
    std::string body;
    std::vector<VariableCheck> checks = {};
    std::vector<int> errors = {};
    std::function<void(TextScriptRig&)> after = {};
};

// Each case gets a fresh rig, so the message and any error from one case never reach the next.
void runMessageCases(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextScriptRig r;
        // The body is followed by t = $122 and c = $123, so after the frame T holds the message
        // text and C its codes, unless an error stopped the script before those lines.
        ASSERT_TRUE(r.load(c.body + "\n t = $122\n c = $123"));
        r.rig.frame();
        r.rig.expectValues(c.checks);
        EXPECT_EQ(r.rig.errors.codes(), c.errors);
        // An expected error must also be one that stops the script, which is why lines after a
        // failing command leave their variables untouched.
        if (!c.errors.empty()) {
            EXPECT_TRUE(r.rig.allErrorsStop());
        }
        if (c.after) c.after(r);
    }
}

// Splits the text into msgtext lines of at most 4000 one-byte characters; for example, 8189 bytes
// give lines of 4000, 4000 and 189.
std::string msgtextOf(std::size_t bytes) {
    std::string lines;
    while (bytes > 0) {
        const std::size_t n = std::min<std::size_t>(bytes, 4000);
        lines += " msgtext \"" + std::string(n, 'x') + "\"\n";
        bytes -= n;
    }
    return lines;
}

// The codes hold one digit per character, its byte width: "ab" gives "11" and the two-byte "あ"
// gives "2"; -5 and 1.5 print as "-5" and "1.500000", ten one-byte characters in all.
TEST(MessageCommands, TextAndValuesWithTheirCodes) {
    runMessageCases({
        {"one-byte and two-byte characters",
         "msgtext \"ab\"\n msgtext x\"82A0\"",
         {{T, 0, "abあ"}, {C, 0, "112"}}},
        {"an integer and a floating value",
         "msgvalue -5\n msgvalue 1.5",
         {{T, 0, "-51.500000"}, {C, 0, "1111111111"}}},
        {"a text value", "msgvalue \"あx\"", {{T, 0, "あx"}, {C, 0, "21"}}},
        {"control bytes and one-byte katakana in a value become spaces",
         "msgvalue \"a\" + $127[9] + $127[0xB1] + \"b\"",
         {{T, 0, "a  b"}, {C, 0, "1111"}}},
        {"a lead byte at the end of a value is one character",
         "msgvalue $127[0x82]",
         {{T, 0, " "}, {C, 0, "1"}}},
        {"compiled text stops at its terminator",
         "msgtext x\"61620063\"\n msgtext \"d\"",
         {{T, 0, "abd"}, {C, 0, "111"}}},
    });
}

// The text holds at most 8189 bytes. An append past that raises 102000 and keeps the text at 8189,
// and the error stops the script, so i = 1 never runs. A value over 1024 bytes raises 102030 and
// nothing of it is appended.
TEST(MessageCommands, Limits) {
    runMessageCases({
        {"text up to 8189 bytes",
         msgtextOf(8189),
         {},
         {},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.message().text_length(), 8189u); }},
        {"text beyond 8189 bytes",
         msgtextOf(8189) + " msgtext \"a\"\n i = 1",
         {{I, 0, 0}},
         {102000},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.message().text_length(), 8189u); }},
        {"a value beyond 8189 bytes",
         msgtextOf(8189) + " msgvalue 7",
         {},
         {102000},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.message().text_length(), 8189u); }},
        {"a value of 1024 bytes",
         "t = \"" + std::string(1024, 'v') + "\"\n msgvalue t",
         {},
         {},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.message().text_length(), 1024u); }},
        {"a value of 1025 bytes",
         "t = \"" + std::string(1025, 'v') + "\"\n msgvalue t",
         {},
         {102030},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.message().text_length(), 0u); }},
        {"reading the text gives at most a script text's 4095 bytes",
         msgtextOf(5000) + " t = $122\n i = 1",
         {{I, 0, 1}},
         {},
         [](TextScriptRig& r) { EXPECT_EQ(r.rig.textOf(T).size(), 4095u); }},
    });
}

// Text and codes are written independently: after $122 = "hello" the codes still hold the four
// from "zzzz", so "!" leaves five codes against six text bytes. Writing $123 = "2" replaces the
// codes without touching "ab".
TEST(MessageCommands, ScriptsWriteTheTextAndCodes) {
    runMessageCases({
        {"written text is continued by the next append",
         "msgtext \"zzzz\"\n $122 = \"hello\"\n msgtext \"!\"",
         {{T, 0, "hello!"}, {C, 0, "11111"}},
         {},
         [](TextScriptRig& r) { EXPECT_EQ(r.text.message().text_length(), 6u); }},
        {"appending to the text", "msgtext \"a\"\n $122 += \"b\"", {{T, 0, "ab"}}},
        {"written codes", "msgtext \"ab\"\n $123 = \"2\"\n msgtext \"c\"", {{T, 0, "abc"}, {C, 0, "21"}}},
    });
}

// Linear search by number; returns null when the report lists no such variable.
const ReportVariable* variable(const RunReport& report, std::int64_t number) {
    for (const ReportVariable& v : report.variables)
        if (v.number == number) return &v;
    return nullptr;
}

// In the engine: a display thread running after the speaker in the same pass sees the closed message; the
// speaker's next pass empties it before its next instruction, and its thread keeps the close's tags.
TEST(MessageCommands, AClosedMessageIsReadInTheSamePassAndEmptiedByTheSpeakersNextPass) {
    GameFolder game;
    game.writeConfiguration();
    game.writeScripts(R"(var text t = "x"
var text c = "x"
var text seen
var text seentext
var int tag1
var int tag2
script "main.src"
SYSTEM_START:
 thread path="speaker", label="SPEAK", order=2
 thread path="reader", label="READ", order=1
IDLE:
 wait frames=1
 goto IDLE
SPEAK:
 msgtext "ab"
 msgtext x"82A0"
 msgclose 7, 9
 t = $122
 c = $123
 threadinfo path="speaker", tag1, result=tag1
 threadinfo path="speaker", tag2, result=tag2
 goto IDLE
READ:
 if $123 != ""
  seen = $123
  seentext = $122
 end
 wait frames=1
 goto READ
)");
    // Four frames give the speaker its closing pass and a later pass in which the message is
    // emptied.
    const HeadlessRun run = runHeadless(game.host(), 4);
    ASSERT_TRUE(run.errors.empty()) << run.errors.front().text;
    // A missing variable or one without text reads as "?", so its absence fails differently from
    // an empty text.
    auto textOf = [&](std::int64_t number) {
        const ReportVariable* v = variable(run.report, number);
        return v && !v->texts.empty() ? v->texts.front() : std::string("?");
    };
    // The variables are numbered from 1000 in declaration order: t, c, seen, seentext, tag1 and
    // tag2. t and c are assigned after msgclose, but they read an empty message.
    EXPECT_EQ(textOf(1000), "") << "the speaker's next pass found the message emptied";
    EXPECT_EQ(textOf(1001), "");
    // "112" for a, b and あ, then the "E" that the close appends.
    EXPECT_EQ(textOf(1002), "112E") << "the reader runs after the speaker in the same pass";
    EXPECT_EQ(textOf(1003), cp("abあ"));
    // The thread's tags are the two arguments of msgclose 7, 9.
    EXPECT_EQ(variable(run.report, 1004)->ints, std::vector<std::int64_t>{7});
    EXPECT_EQ(variable(run.report, 1005)->ints, std::vector<std::int64_t>{9});
}

// After 8189 text bytes, repeated closes leave 8191 codes with "E" last, and a value no longer
// fits. empty clears only a closed message; discard clears an open one too and leaves it not
// complete.
TEST(MessageRecord, ClosingAFullRecordKeepsTheCodesTerminated) {
    text::MessageRecord m;
    ASSERT_EQ(m.append_text(std::string(8189, 'a')), text::AppendResult::Appended);
    for (int i = 0; i < 5; ++i) m.close();
    EXPECT_EQ(m.code_count(), 8191u);
    EXPECT_EQ(m.codes_as_read().size(), 8191u);
    EXPECT_EQ(m.codes().back(), 'E');
    EXPECT_EQ(m.append_value("x"), text::AppendResult::TooLong);
    m.empty();
    EXPECT_EQ(m.text_as_read(), "");
    EXPECT_EQ(m.codes_as_read(), "");
    m.empty();  // an open message is left as it is
    m.append_text("q");
    m.empty();
    EXPECT_EQ(m.text_as_read(), "q");
    m.discard();  // unless it is discarded
    EXPECT_EQ(m.text_as_read(), "");
    EXPECT_FALSE(m.complete());
}

// Only the first close of a message calls the listener. Text appended after the "E" and a second
// close before the emptying add no second call.
TEST(MessageRecord, EachClosedMessageIsAnnouncedOnce) {
    text::MessageRecord m;
    std::vector<std::string> heard;
    m.set_completed_listener([&heard](std::string_view text) { heard.emplace_back(text); });
    m.append_text("one");
    m.close();
    m.append_text("more");  // after the "E", before the emptying
    m.close();
    m.empty();
    m.append_text("two");
    m.close();
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace qalen::test
