// A MessageSink for tests: keeps every numbered error and direct message in order.
#pragma once

#include <vector>

#include "base/message_sink.hpp"

namespace qalen::testing {

class RecordingMessageSink : public MessageSink {
  public:
    void numberedError(const ReportedError& error) override { errors.push_back(error); }
    void message(const ShownMessage& shown) override { messages.push_back(shown); }

    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;
};

}  // namespace qalen::testing
