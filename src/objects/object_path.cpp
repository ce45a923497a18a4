#include "objects/object_path.hpp"

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/error_report.hpp"

namespace qalen {
namespace {

bool isSpecial(char c) {
    return c == '/' || c == '.' || c == ':';
}

// True when a single-byte unit of `s` is one of the special characters; both bytes of a double-byte character
// are skipped.
bool hasSpecialCharacter(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t len = cp932::charLength(s, pos);
        if (len == 1 && isSpecial(s[pos])) return true;
        pos += len;
    }
    return false;
}

// One component of the working string: its text and whether a '/' ends it.
struct Component {
    std::string_view text;
    bool slash = false;
};

// Splits at single-byte '/' units; the last component has no slash (and may be empty).
std::vector<Component> components(std::string_view s) {
    std::vector<Component> parts;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t len = cp932::charLength(s, pos);
        if (len == 1 && s[pos] == '/') {
            parts.push_back({s.substr(start, pos - start), true});
            start = pos + 1;
        }
        pos += len;
    }
    parts.push_back({s.substr(start), false});
    return parts;
}

bool hasSpace(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t len = cp932::charLength(s, pos);
        if (len == 1 && s[pos] == ' ') return true;
        pos += len;
    }
    return false;
}

}  // namespace

PathKind parse_layer_path(std::string& out, std::string_view name, std::string_view base, bool allowSpaces,
                          ErrorReporter& errors) {
    out.clear();
    if (!hasSpecialCharacter(name)) {
        if (!base.empty()) {
            out.append(base);
            out.push_back('/');
        }
        out.append(name);
        return PathKind::Leaf;
    }

    std::string working;
    if (name.front() == ':') {
        name.remove_prefix(1);
        if (!name.empty() && name.front() == '/') name.remove_prefix(1);
        working.assign(name);
    } else {
        working.assign(base);
        if (!base.empty()) working.push_back('/');
        if (name.front() == '/') name.remove_prefix(1);
        working.append(name);
    }

    // Start offsets in `out` of the components copied so far, so that "../" can take the last one back
    // without scanning the multi-byte text backwards.
    std::vector<std::size_t> starts;
    for (const Component& part : components(working)) {
        if (part.slash && part.text == ".") continue;
        if (part.slash && part.text == "..") {
            if (!starts.empty()) {
                out.resize(starts.back());
                starts.pop_back();
            }
            continue;
        }
        if (!allowSpaces && hasSpace(part.text)) {
            errors.report(error_code::kSpaceInName, {working}, true);
            out.clear();
            return PathKind::Invalid;
        }
        starts.push_back(out.size());
        out.append(part.text);
        if (part.slash) out.push_back('/');
    }

    if (cp932::endsWithChar(out, '/')) {
        out.pop_back();
        return PathKind::Set;
    }
    return PathKind::Leaf;
}

std::vector<std::string_view> splitObjectPath(std::string_view path) {
    std::vector<std::string_view> parts;
    for (const Component& part : components(path)) parts.push_back(part.text);
    return parts;
}

}  // namespace qalen
