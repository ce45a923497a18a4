// The message sinks of a run. Headless runs use the recording sink (base/recording_message_sink.hpp) alone,
// with a log stream. FallbackBoxMessageSink records and logs the same way and also shows each one in the
// platform's fallback message box, for desktop runs until the engine draws its own dialogs.
#pragma once

#include <memory>
#include <mutex>
#include <ostream>

#include "base/recording_message_sink.hpp"
#include "platform/platform.hpp"

namespace qalen {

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
