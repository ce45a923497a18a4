/*
 * Helpers that the save and load commands share. They show plain messages, report numbered errors,
 * check argument ranges, turn file-system errors into C run-time numbers and texts, and check save
 * file names. Texts written in UTF-8 here are converted to CP932 before they reach the screen.
 * showPlainMessage and fail both return -1 so that a command can return their value directly.
 */
#include "save/command_support.hpp"

#include <vector>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "save/save_names.hpp"

namespace qalen::save {

namespace {

constexpr std::string_view kPlainMessageCaption = "エラー";
// The most bytes formatText may produce for a message's text.
constexpr std::size_t kMessageBytes = 1023;

std::string engineText(std::string_view utf8) {
    // Characters CP932 lacks become '?'; when the conversion fails altogether, the text is empty.
    return cp932::fromUtf8(utf8, '?').value_or(std::string());
}

}  // namespace

int showPlainMessage(CommandContext& context, std::string_view utf8Format,
                     std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> list(args);
    context.screen.showMessage(engineText(kPlainMessageCaption),
                               formatText(engineText(utf8Format), list, kMessageBytes));
    return -1;
}

int fail(CommandContext& context, int code, std::initializer_list<FormatArg> args) {
    // true is the stop flag.
    context.errors.report(code, std::vector<FormatArg>(args), true);
    return -1;
}

bool inRange(CommandContext& context, const NamedArgument<std::int64_t>& argument, std::int64_t low,
             std::int64_t high) {
    if (argument.value >= low && argument.value <= high) return true;
    // For a value of 12 with a range of 0..9, the report carries the command's name, the
    // argument's name, 12, 0 and 9.
    fail(context, error_code::kArgumentOutOfRange,
         {context.commandName, argument.name, argument.value, low, high});
    return false;
}

RuntimeError runtimeErrorOf(platform::FsError error) {
    using platform::FsError;
    // The numbers and texts are the POSIX errno values with their standard texts; any other error
    // is reported as 5, an input/output error.
    switch (error) {
        case FsError::NotFound:
            return {2, "No such file or directory"};
        case FsError::AccessDenied:
            return {13, "Permission denied"};
        case FsError::Exists:
            return {17, "File exists"};
        case FsError::NotADirectory:
            return {20, "Not a directory"};
        case FsError::IsADirectory:
            return {21, "Is a directory"};
        case FsError::TooLarge:
            return {27, "File too large"};
        case FsError::NoSpace:
            return {28, "No space left on device"};
        default:
            return {5, "Input/output error"};
    }
}

std::optional<SaveFilePath> saveFilePath(CommandContext& context, SaveService& saves, std::string_view name) {
    const SaveName checked = saveFileName(name);
    switch (checked.status) {
        case SaveName::Status::TooLong:
            fail(context, error_code::kSaveNameTooLong, {});
            return std::nullopt;
        case SaveName::Status::HasFolder:
            fail(context, error_code::kSaveNameFolder, {});
            return std::nullopt;
        case SaveName::Status::Ok:
            break;
    }
    // The text joins the folder's engine text with the checked name as it is, while the host path
    // converts the name from CP932 to UTF-8 for the file system.
    return SaveFilePath{saves.folderText() + checked.fileName,
                        saves.folder() / cp932::toUtf8(checked.fileName)};
}

}  // namespace qalen::save
