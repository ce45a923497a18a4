#include "text/commands/text_commands.hpp"

#include "base/cp932.hpp"
#include "script/variable_record.hpp"
#include "text/commands/text_command_handlers.hpp"

namespace qalen::text {

namespace {

constexpr std::uint32_t kMessageTextVariable = 122;
constexpr std::uint32_t kMessageCodesVariable = 123;

}  // namespace

void installTextCommands(CommandTable& table, CommandServices& services, SystemVariables& system,
                         TextService& text) {
    installFontCommands(table);
    installMessageCommands(table);
    services.provide(text);
    services.provide<graphics::TextDrawing>(text);

    // Reading gives at most what a script text holds (cut on a character boundary); a script's own text,
    // once written, is what the next append continues from.
    MessageRecord& message = text.message();
    system.defineText(
        kMessageTextVariable,
        [&message](std::int64_t, std::string& out) {
            out.assign(cp932::cutToFit(message.text_as_read(), kMaxTextLength));
        },
        [&message](std::int64_t, std::string_view value) { message.write_text(value); });
    system.defineText(
        kMessageCodesVariable,
        [&message](std::int64_t, std::string& out) {
            const std::string_view codes = message.codes_as_read();
            out.assign(codes.substr(0, std::min(codes.size(), kMaxTextLength)));
        },
        [&message](std::int64_t, std::string_view value) { message.write_codes(value); });
}

}  // namespace qalen::text
