/*
 * Exercises the two message sinks. RecordingMessageSink keeps every reported error and message
 * with its CP932 text unchanged and writes one UTF-8 line per report to the given stream.
 * FallbackBoxMessageSink is built over a headless platform, and the boxes it opens are read back
 * from that platform.
 */
#include "core/message_sinks.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless/headless_platform.hpp"

namespace qalen {
namespace {

ReportedError error(int code, std::string text, bool stop, std::string file = "", int line = 0,
                    bool showDialog = false, std::string dialogTitle = "") {
    ReportedError e;
    e.code = code;
    e.text = std::move(text);
    e.stop = stop;
    e.file = std::move(file);
    e.line = line;
    e.showDialog = showDialog;
    e.dialogTitle = std::move(dialogTitle);
    return e;
}

TEST(MessageSinks, RecordingKeepsExactTextsAndLogsUtf8) {
    std::ostringstream log;
    RecordingMessageSink sink(log);
    sink.numberedError(
        error(104060, "[a.png]\x83\x74\x83\x40\x83\x43\x83\x8B", true, "main.src", 3));  // "ファイル"
    sink.numberedError(error(100010, "x", false));
    sink.message({"\x83\x47\x83\x89\x81\x5B", "GPU"});  // caption "エラー"
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].text, "[a.png]\x83\x74\x83\x40\x83\x43\x83\x8B");  // still CP932
    EXPECT_TRUE(sink.errors[0].stop);
    EXPECT_EQ(sink.errors[0].line, 3);
    ASSERT_EQ(sink.messages.size(), 1u);
    // Stopping errors get the "(stops the engine)" marker and error 100010, with stop false, gets
    // none. A message is logged with its caption in brackets. Each line is converted from CP932 to
    // UTF-8.
    EXPECT_EQ(log.str(),
              "qalen: error 104060 (stops the engine): [a.png]ファイル\n"
              "qalen: error 100010: x\n"
              "qalen: message [エラー]: GPU\n");
}

TEST(MessageSinks, FallbackBoxShowsTheErrorsMarkedForTheDialogAndEveryMessage) {
    auto platform = platform::makeHeadlessPlatform();
    std::ostringstream log;
    FallbackBoxMessageSink sink(log, *platform);
    sink.numberedError(error(1, "first", true, "", 0, true, "QA-LEN Debug Info."));
    sink.numberedError(error(2, "second", true));  // the dialog was shown already
    sink.message({"c", "\x82\xA0"});
    sink.message({"c", "again"});
    const auto& boxes = platform->fallbackBoxes();
    // One box comes from the first error, which sets showDialog, and one from each message. The
    // second error leaves showDialog at its false default.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "QA-LEN Debug Info.");
    EXPECT_EQ(boxes[0].text, "first");
    // The box text is the message text converted to UTF-8.
    EXPECT_EQ(boxes[1].text, "あ");
    EXPECT_EQ(boxes[2].text, "again");
    EXPECT_EQ(sink.errors.size(), 2u);  // the second error is still recorded
}

}  // namespace
}  // namespace qalen
