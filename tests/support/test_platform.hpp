// A minimal platform for engine tests: a virtual clock and a message sink that records everything.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/message_sink.hpp"
#include "platform/platform.hpp"
#include "support/virtual_clock.hpp"

namespace qalen::test {

class TestPlatform : public platform::Platform {
  public:
    explicit TestPlatform(std::uint64_t clockStartMs = 10000) {
        auto owned = std::make_unique<VirtualClock>(clockStartMs);
        virtualClock = owned.get();
        clock = std::move(owned);
    }
    bool headless() const override { return true; }
    void fallbackMessageBox(const std::string& caption, const std::string& text) override {
        fallbackMessages.emplace_back(caption, text);
    }

    VirtualClock* virtualClock = nullptr;
    std::vector<std::pair<std::string, std::string>> fallbackMessages;
};

class RecordingSink : public MessageSink {
  public:
    void numberedError(const ReportedError& error) override { errors.push_back(error); }
    void message(const ShownMessage& message) override { messages.push_back(message); }

    std::vector<ReportedError> errors;
    std::vector<ShownMessage> messages;
};

}  // namespace qalen::test
