// Joins pieces of text into one string by appending, which keeps GCC 12's false -Wrestrict report on
// "literal" + std::string chains away.
#pragma once

#include <string>
#include <string_view>

namespace qalen::qvasm {

template <class... Parts>
std::string concat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

}  // namespace qalen::qvasm
