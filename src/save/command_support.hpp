// What the save and load commands share: range checks of the DNO and row arguments, the plain messages, and
// the host path of a save file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/text_format.hpp"
#include "save/save_commands.hpp"

namespace qalen::save {

// Shows a plain message (UTF-8 format with typed arguments) and gives the command's result after it.
int showPlainMessage(CommandContext& context, std::string_view utf8Format,
                     std::initializer_list<FormatArg> args = {});
// Reports a numbered error with the stop flag and gives the command's result after it.
int fail(CommandContext& context, int code, std::initializer_list<FormatArg> args);
// Whether a numbered argument lies in low..high; reports 101000 when not.
bool inRange(CommandContext& context, const NamedArgument<std::int64_t>& argument, std::int64_t low,
             std::int64_t high);

// A failed write as the C run-time reports it: its error number and text (error 102140 shows both).
struct RuntimeError {
    std::int64_t number = 0;
    std::string text;
};
RuntimeError runtimeErrorOf(platform::FsError error);

// A checked save file name and where it lies: its text for errors and its host path.
struct SaveFilePath {
    std::string text;  // the save folder's text and the name
    HostPath host;
};
// Checks the name (102160, 102150 reported) and places it in the save folder; nullopt after a report.
std::optional<SaveFilePath> saveFilePath(CommandContext& context, SaveService& saves, std::string_view name);

}  // namespace qalen::save
