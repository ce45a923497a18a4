#include "common/tool_options.hpp"

#include <charconv>
#include <cstdint>

namespace qalen::tools {
namespace {

bool parseByte(std::string_view text, std::uint8_t& out) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value > 255) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool parseSwaps(std::string_view text, std::vector<std::pair<std::uint8_t, std::uint8_t>>& out) {
    out.clear();
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view pair = text.substr(0, comma);
        std::size_t colon = pair.find(':');
        if (colon == std::string_view::npos) return false;
        std::uint8_t a, b;
        if (!parseByte("0x" + std::string(pair.substr(0, colon)), a) ||
            !parseByte("0x" + std::string(pair.substr(colon + 1)), b))
            return false;
        out.emplace_back(a, b);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

}  // namespace

std::string takeDataKeyOptions(std::vector<std::string>& args, DataKeys& keys) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool known = a == "--script-key-text" || a == "--pack-name-key" || a == "--pack-length-swaps";
        if (!known) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        if (a == "--script-key-text") {
            keys.scriptKeyText = v;
        } else if (a == "--pack-name-key") {
            if (!parseByte(v, keys.packNameKey)) return "bad --pack-name-key: " + v;
        } else if (!parseSwaps(v, keys.packLengthSwaps)) {
            return "bad --pack-length-swaps: " + v;
        }
    }
    args = std::move(rest);
    return {};
}

}  // namespace qalen::tools
