/*
 * Stores registry values in a map keyed by a case-folded key and value name, and turns the whole
 * set into and out of a tab-separated text form. Reads and writes look up the folded form under a
 * mutex. The entry kept in the map carries the original spelling, which is what entries and
 * formatRegistryFile see. parseRegistryFile accepts what formatRegistryFile writes and drops any
 * line it cannot read in full.
 */
#include "platform/memory_registry.hpp"

#include <charconv>

namespace qalen::platform {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Only '%', tab, CR and LF are escaped, as two uppercase hex digits: "50%" becomes "50%25" and a
// tab becomes "%09". Every other byte, including non-ASCII ones, is copied as is.
std::string escapeField(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeField(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters after it, so "%4" at the end fails and the whole line is
        // dropped.
        if (i + 2 >= text.size()) return false;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parseHex(std::string_view text, Bytes& out) {
    // Each byte is two hex digits of either case; an odd length or a non-hex digit fails.
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

}  // namespace

std::string MemoryRegistry::fold(const std::string& key, const std::string& valueName) {
    // The tab keeps the two parts apart, so "ab" + "c" and "a" + "bc" fold differently. Only ASCII
    // A to Z is lowered, so bytes above 127 compare exactly.
    std::string folded = key + '\t' + valueName;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::optional<RegistryValue> MemoryRegistry::read(const std::string& key, const std::string& valueName) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(fold(key, valueName));
    if (it == values_.end()) return std::nullopt;
    return it->second.value;
}

bool MemoryRegistry::write(const std::string& key, const std::string& valueName, const RegistryValue& value) {
    std::lock_guard lock(mutex_);
    // try_emplace keeps the first spelling: writing "Foo" after "FOO" changes the value, but the
    // entry still says "FOO".
    auto [it, inserted] = values_.try_emplace(fold(key, valueName), RegistryEntry{key, valueName, value});
    if (!inserted) it->second.value = value;
    return true;
}

std::vector<RegistryEntry> MemoryRegistry::entries() const {
    std::lock_guard lock(mutex_);
    std::vector<RegistryEntry> out;
    for (const auto& [folded, entry] : values_) out.push_back(entry);
    return out;
}

void MemoryRegistry::replaceAll(const std::vector<RegistryEntry>& entries) {
    std::lock_guard lock(mutex_);
    values_.clear();
    // Unlike write, when two entries fold alike the later one wins, spelling and all.
    for (const RegistryEntry& e : entries) values_[fold(e.key, e.valueName)] = e;
}

std::string formatRegistryFile(const std::vector<RegistryEntry>& entries) {
    std::string out;
    for (const RegistryEntry& e : entries) {
        out += escapeField(e.key);
        out += '\t';
        out += escapeField(e.valueName);
        out += '\t';
        out += std::to_string(static_cast<std::uint32_t>(e.value.type));
        out += '\t';
        for (std::uint8_t b : e.value.data) {
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        }
        out += '\n';
    }
    return out;
}

std::vector<RegistryEntry> parseRegistryFile(std::string_view text) {
    std::vector<RegistryEntry> out;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string_view fields[4];
        std::size_t count = 0;
        // At most four fields are split off. A fifth tab leaves text in line, and that line is
        // skipped, as is one with fewer than four fields or an empty line.
        while (count < 4) {
            std::size_t tab = line.find('\t');
            fields[count++] = line.substr(0, tab);
            if (tab == std::string_view::npos) {
                line = {};
                break;
            }
            line.remove_prefix(tab + 1);
        }
        if (count != 4 || !line.empty()) continue;
        RegistryEntry entry;
        std::uint32_t type = 0;
        auto [ptr, ec] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), type);
        // The type must be a whole decimal number with nothing after it.
        if (ec != std::errc() || ptr != fields[2].data() + fields[2].size()) continue;
        if (!unescapeField(fields[0], entry.key) || !unescapeField(fields[1], entry.valueName) ||
            !parseHex(fields[3], entry.value.data))
            continue;
        entry.value.type = static_cast<RegistryValue::Type>(type);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace qalen::platform
