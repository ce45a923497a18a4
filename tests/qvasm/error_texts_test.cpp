// The error catalogue against the texts a game made by qvasm carries: every code the engine reports must
// reach a text of its own, not the fallback for unknown codes.
#include "qvasm/error_texts.hpp"

#include <gtest/gtest.h>

#include <set>

#include "base/error_codes.hpp"
#include "base/error_reporter.hpp"
#include "qvasm/qvasm.hpp"
#include "support/recording_message_sink.hpp"

namespace qalen::qvasm {
namespace {

// A one-instruction loop is enough to get an assembled set. Only its qve file is used.
Bytes assembledErrorTexts() {
    Assembly a = assembleToMemory("script \"main.src\"\nSYSTEM_START:\n    goto SYSTEM_START\n");
    EXPECT_TRUE(a.ok) << a.errorText();
    return a.files.at("qvbin\\qve.qbn");
}

TEST(ErrorCatalogue, EveryCodeHasATextInANewSet) {
    const Bytes qve = assembledErrorTexts();
    // The bytes are checked twice: parsed directly, to see what was written, and loaded through
    // the engine's reporter, to see what the engine would show.
    std::optional<ErrorTextTable> table = ErrorTextTable::parse(qve);
    ASSERT_TRUE(table);
    ASSERT_LE(table->size(), ErrorTextTable::kMaxRecords) << "the engine would not read every record";

    testing::RecordingMessageSink sink;
    std::uint8_t stop = 0;
    // The reporter sends its messages to the recording sink and is given the stop byte by
    // reference.
    EngineErrorReporter reporter(sink, stop);
    ASSERT_TRUE(reporter.loadErrorTexts(qve));
    // The fallback is the text the reporter gives for codes it does not know. Every catalogue code
    // must produce something different.
    const std::string fallback = reporter.builtInTexts().fallback();

    for (const ErrorCodeEntry& entry : errorCatalogue()) {
        SCOPED_TRACE(entry.code);
        EXPECT_NE(reporter.textOf(entry.code), fallback);
        const std::string* written = table->find(entry.code);
        // Game-table codes must be written with exactly the catalogue's text. Every other code
        // must be missing from the file and found among the built-in texts instead.
        if (entry.source == ErrorTextSource::GameTable) {
            ASSERT_NE(written, nullptr);
            EXPECT_EQ(*written, entry.text);
        } else {
            EXPECT_EQ(written, nullptr) << "a built-in text would hide the written one";
            EXPECT_NE(reporter.builtInTexts().find(entry.code), nullptr);
        }
    }
}

TEST(ErrorCatalogue, QvasmWritesOnlyCatalogueCodes) {
    std::set<std::uint32_t> written;
    for (const auto& [code, text] : defaultErrorTexts()) {
        // insert().second is false when the code is already in the set, which catches duplicate
        // records in the defaults.
        EXPECT_TRUE(written.insert(code).second) << code << " written twice";
        // The reverse direction: each written code must be in the catalogue, marked as game-table,
        // and have a non-empty text.
        const ErrorCodeEntry* entry = findErrorCode(static_cast<int>(code));
        ASSERT_NE(entry, nullptr) << code;
        EXPECT_EQ(entry->source, ErrorTextSource::GameTable) << code;
        EXPECT_FALSE(text.empty()) << code;
    }
}

TEST(ErrorCatalogue, LooksUpCodesItHoldsOnly) {
    ASSERT_NE(findErrorCode(error_code::kOutOfMemory), nullptr);
    EXPECT_EQ(findErrorCode(error_code::kOutOfMemory)->source, ErrorTextSource::BuiltIn);
    EXPECT_EQ(findErrorCode(error_code::kUnknownCommand)->code, 900050);
    // A sample of codes the catalogue lacks, zero and a negative among them; lookup must give null
    // rather than a near match.
    for (int code : {0, -1, 99999, 100001, 104011, 999999}) EXPECT_EQ(findErrorCode(code), nullptr) << code;
}

}  // namespace
}  // namespace qalen::qvasm
