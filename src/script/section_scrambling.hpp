// The scrambling of the sections of a compiled script: byte k of a section, counting from the section's first
// byte, is XORed with key byte k mod 4. Its own inverse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qalen {

using ScriptKey = std::array<std::uint8_t, 4>;

inline void scrambleScriptSection(std::uint8_t* data, std::size_t size, const ScriptKey& key) {
    for (std::size_t k = 0; k < size; ++k) data[k] ^= key[k & 3];
}

}  // namespace qalen
