/*
 * Builds a direct message from a caption and a format, cut to kMaxShownMessageBytes.
 */
#include "base/show_message.hpp"

#include <string>

namespace qalen {

ShownMessage composeMessage(std::string_view caption, std::string_view format,
                            std::span<const FormatArg> args) {
    return ShownMessage{std::string(caption), formatText(format, args, kMaxShownMessageBytes)};
}

}  // namespace qalen
