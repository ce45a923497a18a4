// The engine's direct message boxes (environment failures at start-up, in the renderer, the sound thread and
// the plug-ins), as opposed to numbered errors. The text is a format filled with typed arguments by the
// engine's formatter, at most 1023 bytes, and goes to the message sink.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "base/cp932.hpp"

#include "base/message_sink.hpp"
#include "base/text_format.hpp"

namespace qalen {

inline constexpr std::size_t kMaxShownMessageBytes = 1023;

// A built-in text (written in the sources in UTF-8) in the engine's CP932; every built-in text has a CP932
// spelling.
inline std::string builtInText(std::string_view utf8) {
    return cp932::fromUtf8(utf8, '?').value_or("");
}

ShownMessage composeMessage(std::string_view caption, std::string_view format,
                            std::span<const FormatArg> args);

inline void showMessage(MessageSink& sink, std::string_view caption, std::string_view format,
                        std::initializer_list<FormatArg> args = {}) {
    sink.message(composeMessage(caption, format, std::span<const FormatArg>(args.begin(), args.size())));
}

}  // namespace qalen
