#include "core/message_sinks.hpp"

#include "base/cp932.hpp"

namespace qalen {
void RecordingMessageSink::numberedError(const ReportedError& error) {
    std::lock_guard lock(mutex_);
    errors_.push_back(error);
    log_ << "qalen: error " << error.code << (error.stop ? " (stops the engine)" : "") << ": "
         << cp932::toUtf8(error.text) << '\n';
    log_.flush();
}

void RecordingMessageSink::message(const ShownMessage& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
    log_ << "qalen: message [" << cp932::toUtf8(message.caption) << "]: " << cp932::toUtf8(message.text)
         << '\n';
    log_.flush();
}

std::vector<ReportedError> RecordingMessageSink::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

std::vector<ShownMessage> RecordingMessageSink::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void FallbackBoxMessageSink::numberedError(const ReportedError& error) {
    RecordingMessageSink::numberedError(error);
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
