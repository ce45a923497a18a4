/*
 * Parses the JSON symbol text with a small cursor-based reader and collects each entry under the
 * top-level "variables" object. Json keeps a position into borrowed text. Its accept, string and
 * integer each skip leading blanks, consume one token and advance the position, while skip steps
 * over any value the caller does not need. readSymbolVariables calls these in the order the format
 * requires and returns nullopt as soon as an expected token is missing.
 */
#include "qvasm/symbol_file.hpp"

#include <cstdlib>

namespace qalen::qvasm {
namespace {

// Just enough JSON for the files qvasm writes: objects, arrays, strings, integers.
class Json {
  public:
    // Only a reference to the text is kept, so the text must outlive the reader; the cursor starts
    // at 0.
    explicit Json(const std::string& text) : s_(text) {}

    void blank() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t')) ++p_;
    }
    bool accept(char c) {
        blank();
        if (p_ < s_.size() && s_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    std::optional<std::string> string() {
        if (!accept('"')) return std::nullopt;
        std::string out;
        while (p_ < s_.size() && s_[p_] != '"') {
            char c = s_[p_++];
            if (c == '\\' && p_ < s_.size()) {
                char e = s_[p_++];
                if (e == 'u' && p_ + 4 <= s_.size()) {
                    out.push_back(static_cast<char>(std::strtol(s_.substr(p_, 4).c_str(), nullptr, 16)));
                    p_ += 4;
                    continue;
                }
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            out.push_back(c);
        }
        if (p_ >= s_.size()) return std::nullopt;
        ++p_;
        return out;
    }
    std::optional<long long> integer() {
        blank();
        std::size_t start = p_;
        if (p_ < s_.size() && s_[p_] == '-') ++p_;
        while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        if (p_ == start) return std::nullopt;
        return std::strtoll(s_.substr(start, p_ - start).c_str(), nullptr, 10);
    }
    // Skips any value; false when the text is not JSON.
    bool skip(int depth = 0) {
        blank();
        // Nesting deeper than 32 levels, or reaching the end of text, counts as not JSON.
        if (depth > 32 || p_ >= s_.size()) return false;
        if (s_[p_] == '"') return string().has_value();
        if (s_[p_] == '{' || s_[p_] == '[') {
            char close = s_[p_] == '{' ? '}' : ']';
            ++p_;
            if (accept(close)) return true;
            do {
                // Inside an object each value must follow a string key and a colon.
                if (close == '}' && (!string() || !accept(':'))) return false;
                if (!skip(depth + 1)) return false;
            } while (accept(','));
            return accept(close);
        }
        // Anything that is not a string, object or array must be an integer.
        return integer().has_value();
    }

  private:
    const std::string& s_;
    std::size_t p_ = 0;
};

}  // namespace

std::optional<std::vector<SymbolEntry>> readSymbolVariables(const std::string& text) {
    std::vector<SymbolEntry> out;
    Json j(text);
    if (!j.accept('{')) return std::nullopt;
    do {
        auto key = j.string();
        if (!key || !j.accept(':')) return std::nullopt;
        // Other keys are skipped whole; continue jumps to the comma test, so the next key is read
        // only after a comma.
        if (*key != "variables") {
            if (!j.skip()) return std::nullopt;
            continue;
        }
        if (!j.accept('{')) return std::nullopt;
        // An empty variables object adds no entries.
        if (j.accept('}')) continue;
        do {
            auto name = j.string();
            if (!name || !j.accept(':') || !j.accept('{')) return std::nullopt;
            SymbolEntry e;
            // The name ends at the first '@': "count@2" becomes "count", and a name without '@' is
            // kept whole.
            e.name = name->substr(0, name->find('@'));
            bool hasNumber = false;
            do {
                auto field = j.string();
                if (!field || !j.accept(':')) return std::nullopt;
                if (*field == "number" || *field == "script") {
                    auto v = j.integer();
                    // Both fields must be integers from 0 to 65535; any other value rejects the
                    // whole file.
                    if (!v || *v < 0 || *v > 0xFFFF) return std::nullopt;
                    if (*field == "number")
                        e.number = static_cast<std::uint16_t>(*v), hasNumber = true;
                    else
                        e.script = static_cast<std::uint32_t>(*v);
                } else if (!j.skip()) {
                    return std::nullopt;
                }
            } while (j.accept(','));
            // An entry without a number field is rejected.
            if (!j.accept('}') || !hasNumber) return std::nullopt;
            out.push_back(std::move(e));
        } while (j.accept(','));
        if (!j.accept('}')) return std::nullopt;
    } while (j.accept(','));
    // Text whose keys do not include "variables" gives an empty list.
    return out;
}

}  // namespace qalen::qvasm
