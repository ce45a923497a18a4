// The one recording message sink: keeps every numbered error and direct message in order, exactly as
// composed, for the run report and the tests; given a log stream, it also writes each one there in UTF-8 as
// it arrives.
//
// Reports may come from several threads (the sound thread reports too): recording is serialised. Read
// `errors` and `messages` once the reporting threads are done, after a run or in a test.
#pragma once

#include <mutex>
#include <ostream>
#include <vector>

#include "base/message_sink.hpp"

namespace qalen {

class RecordingMessageSink : public MessageSink {
  public:
    RecordingMessageSink() = default;  // records without a log
    explicit RecordingMessageSink(std::ostream& log) : log_(&log) {}

    void numberedError(const ReportedError& error) override;
    void message(const ShownMessage& message) override;

    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;

  private:
    std::ostream* log_ = nullptr;
    std::mutex mutex_;
};

}  // namespace qalen
