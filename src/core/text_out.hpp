// --text-out: every message a game completes in the message record, once, as a line of UTF-8, for the
// translation and dictionary tools players read along with (they watch the clipboard or a stream).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace qalen {

// Where the messages go: "clipboard" (each replaces the clipboard's text), "stdout" (a line each), or the
// name of a file (emptied at start, a line appended for each). Null after writing why to `errors` when the
// file cannot be started.
std::function<void(std::string_view utf8)> makeTextOut(const std::string& destination,
                                                       platform::Platform& platform, std::ostream& out,
                                                       std::ostream& errors);

}  // namespace qalen
