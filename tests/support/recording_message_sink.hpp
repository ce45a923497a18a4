// The tests record numbered errors and direct messages with the engine's own recording sink.
#pragma once

#include "base/recording_message_sink.hpp"

namespace qalen::testing {

using RecordingMessageSink = ::qalen::RecordingMessageSink;

}  // namespace qalen::testing
