#include "core/message_sinks.hpp"

#include <gtest/gtest.h>

#include "support/make_error.hpp"

#include <sstream>

#include "platform/headless/headless_platform.hpp"

namespace qalen {
namespace {

using test::makeError;

TEST(MessageSinks, RecordingKeepsExactTextsAndLogsUtf8) {
    std::ostringstream log;
    RecordingMessageSink sink(log);
    sink.numberedError(
        makeError(104060, "[a.png]\x83\x74\x83\x40\x83\x43\x83\x8B", true, "main.src", 3));  // "ファイル"
    sink.numberedError(makeError(100010, "x", false));
    sink.message({"\x83\x47\x83\x89\x81\x5B", "GPU"});  // caption "エラー"
    ASSERT_EQ(sink.errors().size(), 2u);
    EXPECT_EQ(sink.errors()[0].text, "[a.png]\x83\x74\x83\x40\x83\x43\x83\x8B");  // still CP932
    EXPECT_TRUE(sink.errors()[0].stop);
    EXPECT_EQ(sink.errors()[0].line, 3);
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(log.str(),
              "qalen: error 104060 (stops the engine): [a.png]ファイル\n"
              "qalen: error 100010: x\n"
              "qalen: message [エラー]: GPU\n");
}

TEST(MessageSinks, FallbackBoxShowsTheFirstErrorAndEveryMessage) {
    auto platform = platform::makeHeadlessPlatform();
    std::ostringstream log;
    FallbackBoxMessageSink sink(log, *platform);
    sink.numberedError(makeError(1, "first", true, {}, 0, /*showDialog=*/true));
    sink.numberedError(makeError(2, "second", true));
    sink.message({"c", "\x82\xA0"});
    sink.message({"c", "again"});
    const auto& boxes = platform->fallbackBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "QA-LEN Debug Info.");
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[1].text, "あ");
    EXPECT_EQ(boxes[2].text, "again");
    EXPECT_EQ(sink.errors().size(), 2u);  // the second error is still recorded
}

}  // namespace
}  // namespace qalen
