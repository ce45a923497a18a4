// The message sinks of a run. RecordingMessageSink keeps every numbered error and message exactly as composed
// (for the run report and the tests) and writes each to a log stream in UTF-8; headless runs use it alone.
// FallbackBoxMessageSink does the same and also shows each one in the platform's fallback message box, for
// desktop runs until the engine draws its own dialogs.
#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "base/message_sink.hpp"
#include "platform/platform.hpp"

namespace qalen {

class RecordingMessageSink : public MessageSink {
  public:
    explicit RecordingMessageSink(std::ostream& log) : log_(log) {}

    void numberedError(const ReportedError& error) override;
    void message(const ShownMessage& message) override;

    std::vector<ReportedError> errors() const;
    std::vector<ShownMessage> messages() const;

  private:
    std::ostream& log_;
    mutable std::mutex mutex_;
    std::vector<ReportedError> errors_;
    std::vector<ShownMessage> messages_;
};

class FallbackBoxMessageSink final : public RecordingMessageSink {
  public:
    FallbackBoxMessageSink(std::ostream& log, platform::Platform& platform)
        : RecordingMessageSink(log), platform_(platform) {}

    // Shows the errors marked for the dialog (the first of the process) under their dialog title; every one
    // is still recorded.
    void numberedError(const ReportedError& error) override;
    void message(const ShownMessage& message) override;

  private:
    platform::Platform& platform_;
    std::mutex boxMutex_;  // one box at a time
};

// The sink a run on `platform` uses: the recording sink headless, the fallback-box sink with a display.
std::unique_ptr<RecordingMessageSink> makeMessageSink(platform::Platform& platform, std::ostream& log);

}  // namespace qalen
