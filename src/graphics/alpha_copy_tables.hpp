// Tables of the alpha-onto-alpha copies of the image operations: a division by an alpha value and a
// product with one, both exact to the truncation the copies were drawn with. Built by the compiler,
// read-only and shared.
#pragma once

#include <array>
#include <cstdint>

namespace qalen::graphics {

// floor(256 * k / a) at [a * 256 + k], for a in 1..255 and k in 0..255; the row a = 0 holds zeros.
extern const std::array<std::uint16_t, 256 * 256> kReciprocalTable;

// trunc(a * x / 255) at [a * 512 + (x + 255)], for a in 0..256 and x in -255..256.
extern const std::array<std::int16_t, 257 * 512> kAlphaProductTable;

inline std::uint16_t reciprocal_of(int a, int k) {
    return kReciprocalTable[static_cast<unsigned>(a * 256 + k)];
}
inline std::int16_t alpha_product(int a, int x) {
    return kAlphaProductTable[static_cast<unsigned>(a * 512 + x + 255)];
}

}  // namespace qalen::graphics
