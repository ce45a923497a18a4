/*
 * Takes the data-key options out of a tool's argument list. Each recognised option and the value
 * that follows it are parsed into DataKeys; every other argument is kept in its order. It returns
 * the first error text, or empty once args holds only the rest. A repeated option overrides the
 * earlier one.
 */
#include "common/tool_options.hpp"

namespace qalen::tools {

std::string takeDataKeyOptions(std::vector<std::string>& args, DataKeys& keys) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool known = a == "--script-key-text" || a == "--pack-name-key" || a == "--pack-length-swaps";
        if (!known) {
            rest.push_back(a);
            continue;
        }
        // On any error it returns early, leaving args as given and keys holding what was parsed
        // before the error.
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        if (a == "--script-key-text") {
            keys.scriptKeyText = v;
        } else if (a == "--pack-name-key") {
            auto key = parsePackNameKey(v);
            if (!key) return "bad --pack-name-key: " + v;
            keys.packNameKey = *key;
        } else {
            auto swaps = parsePackLengthSwaps(v);
            if (!swaps) return "bad --pack-length-swaps: " + v;
            keys.packLengthSwaps = std::move(*swaps);
        }
    }
    args = std::move(rest);
    return {};
}

}  // namespace qalen::tools
