/*
 * Each message is recorded first by the base sink, then shown in the platform's fallback box under
 * a lock. makeMessageSink picks the plain recording sink for headless platforms.
 */
#include "core/message_sinks.hpp"

#include "base/cp932.hpp"

namespace qalen {

void FallbackBoxMessageSink::numberedError(const ReportedError& error) {
    RecordingMessageSink::numberedError(error);
    // Errors not marked for the dialog are recorded only.
    if (!error.showDialog) return;
    std::lock_guard lock(boxMutex_);
    platform_.fallbackMessageBox(cp932::toUtf8(error.dialogTitle), cp932::toUtf8(error.text));
}

void FallbackBoxMessageSink::message(const ShownMessage& message) {
    RecordingMessageSink::message(message);
    std::lock_guard lock(boxMutex_);
    platform_.fallbackMessageBox(cp932::toUtf8(message.caption), cp932::toUtf8(message.text));
}

std::unique_ptr<RecordingMessageSink> makeMessageSink(platform::Platform& platform, std::ostream& log) {
    if (platform.headless()) return std::make_unique<RecordingMessageSink>(log);
    return std::make_unique<FallbackBoxMessageSink>(log, platform);
}

}  // namespace qalen
