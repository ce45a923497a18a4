// Every text the engine cuts to a byte limit keeps its double-byte characters whole: a character that
// straddles the limit is left out, one that ends exactly at it is kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_reporter.hpp"
#include "base/show_message.hpp"
#include "script/thread_state_text.hpp"
#include "script/variable_record.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen {
namespace {

// The code only needs to match the one entry in the table built below; its text "%s" makes the
// reported text the argument alone, cut to the reporter's byte limit.
constexpr int kTextOnlyCode = 500000;

// A numbered error whose text is its argument alone.
std::string reportedText(const std::string& argument) {
    testing::RecordingMessageSink sink;
    std::uint8_t errorStop = 0;
    EngineErrorReporter reporter(sink, errorStop);
    ByteWriter texts;
    // A one-entry error-text table in the QVE0 layout, mapping kTextOnlyCode to "%s";
    // loadErrorTexts must accept it, or the report below would fall back to other text.
    texts.text("QVE0").u32(100).u32(1).u32(0).u32(kTextOnlyCode).cstring("%s");
    EXPECT_TRUE(reporter.loadErrorTexts(texts.take()));
    reporter.report(kTextOnlyCode, {argument}, false);
    return sink.errors.back().text;
}

// The name goes through encode and decode, so the limit checked is the one the encoding applies;
// value() throws if decoding fails, which fails the test.
std::string threadStateName(const std::string& name) {
    ThreadState state;
    state.scriptName = name;
    return decodeThreadState(encodeThreadState(state)).value().scriptName;
}

TEST(TextLimits, ACharacterStraddlingALimitIsLeftOutWhole) {
    struct Limit {
        const char* what;
        std::size_t bytes;
        std::function<std::string(const std::string&)> cut;
    };
    // Each limit pairs a byte count with the path that cuts to it, so one loop checks all four
    // with the same three inputs.
    const std::vector<Limit> limits = {
        {"variable text", kMaxTextLength,
         [](const std::string& t) { return std::string(clipToTextValue(t)); }},
        {"thread-state script name", 262, threadStateName},
        {"numbered error", EngineErrorReporter::kMaxTextBytes, reportedText},
        {"direct message", kMaxShownMessageBytes,
         [](const std::string& t) {
             const FormatArg args[] = {t};
             return composeMessage("", "%s", args).text;
         }},
    };
    // "表" has 0x5C as its trail byte, so it also checks that the cut does not take the trail byte
    // for a backslash or split the pair.
    for (const std::string& character : {std::string("\x82\xA0"), std::string("\x95\x5C")}) {  // あ, 表
        for (const Limit& limit : limits) {
            SCOPED_TRACE(limit.what);
            // Example with limit L: L-1 'a's put the lead byte at the last allowed byte and the
            // trail byte one past it, so the whole character is left out and L-1 bytes remain.
            const std::string straddles = std::string(limit.bytes - 1, 'a') + character + "z";
            EXPECT_EQ(limit.cut(straddles), std::string(limit.bytes - 1, 'a'));
            // With L-2 'a's the character ends exactly at byte L and is kept; only the "z" after
            // it is cut.
            const std::string endsAtTheLimit = std::string(limit.bytes - 2, 'a') + character + "z";
            EXPECT_EQ(limit.cut(endsAtTheLimit), std::string(limit.bytes - 2, 'a') + character);
            // A text of exactly L bytes must come back unchanged.
            const std::string fits = std::string(limit.bytes - 2, 'a') + character;
            EXPECT_EQ(limit.cut(fits), fits);
        }
    }
}

}  // namespace
}  // namespace qalen
