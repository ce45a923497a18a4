/*
 * Reads the game keys text one line at a time. Each line is trimmed, and empty, comment and
 * section lines are skipped. Every other line is split at its first '=' into a name and a value. A
 * known name whose value parses overwrites that key, so a later line wins over an earlier one.
 * Anything else is added to problems and leaves the keys unchanged.
 */
#include "core/game_keys_file.hpp"

namespace qalen {

namespace {

std::string_view trim(std::string_view s) {
    // Carriage returns count as space, so files with CRLF line ends parse the same.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

void applyGameKeysFile(std::string_view text, DataKeys& keys, std::vector<std::string>& problems) {
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // A last line without a newline is still read, and a final newline ends the loop without
        // an extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Skipped lines are counted too, so the numbers in problems match the file's own lines.
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') continue;

        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Only the first '=' splits, so a value may itself contain '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where + "no '=' in \"" + std::string(line) + "\"");
            continue;
        }
        const std::string_view name = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (name == "script-key-text") {
            keys.scriptKeyText = std::string(value);
        } else if (name == "pack-name-key") {
            if (auto key = parsePackNameKey(value))
                keys.packNameKey = *key;
            else
                problems.push_back(where + "pack-name-key needs a byte, not \"" + std::string(value) + "\"");
        } else if (name == "pack-length-swaps") {
            if (auto swaps = parsePackLengthSwaps(value))
                keys.packLengthSwaps = *swaps;
            else
                problems.push_back(where + "pack-length-swaps needs hex pairs such as 09:0B, not \"" +
                                   std::string(value) + "\"");
        } else {
            problems.push_back(where + "unknown setting \"" + std::string(name) + "\"");
        }
    }
}

}  // namespace qalen
