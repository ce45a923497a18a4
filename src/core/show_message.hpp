// The engine's direct message boxes (environment failures at start-up, in the renderer, the sound thread and
// the plug-ins), as opposed to numbered errors. The text is a format filled with typed arguments by the
// engine's formatter, at most 1023 bytes, and goes to the message sink.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "base/message_sink.hpp"
#include "base/text_format.hpp"

namespace qalen {

inline constexpr std::size_t kMaxShownMessageBytes = 1023;

ShownMessage composeMessage(std::string_view caption, std::string_view format,
                            std::span<const FormatArg> args);

inline void showMessage(MessageSink& sink, std::string_view caption, std::string_view format,
                        std::initializer_list<FormatArg> args = {}) {
    sink.message(composeMessage(caption, format, std::span<const FormatArg>(args.begin(), args.size())));
}

}  // namespace qalen
