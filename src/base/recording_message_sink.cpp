/*
 * Records each numbered error or direct message in order under the mutex; with a log stream, it
 * also writes the entry converted from CP932 to UTF-8.
 */
#include "base/recording_message_sink.hpp"

#include "base/cp932.hpp"

namespace qalen {

void RecordingMessageSink::numberedError(const ReportedError& error) {
    std::lock_guard lock(mutex_);
    errors.push_back(error);
    if (!log_) return;
    *log_ << "qalen: error " << error.code << (error.stop ? " (stops the engine)" : "") << ": "
          << cp932::toUtf8(error.text) << '\n';
    // Each entry is flushed at once, so the log is current whenever it is read.
    log_->flush();
}

void RecordingMessageSink::message(const ShownMessage& shown) {
    std::lock_guard lock(mutex_);
    messages.push_back(shown);
    if (!log_) return;
    *log_ << "qalen: message [" << cp932::toUtf8(shown.caption) << "]: " << cp932::toUtf8(shown.text) << '\n';
    log_->flush();
}

}  // namespace qalen
