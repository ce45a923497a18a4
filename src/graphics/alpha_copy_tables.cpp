/*
 * Computes both alpha-copy lookup tables in constant expressions and stores them as constinit
 * arrays, so they are complete before any code runs and need no start-up work.
 */
#include "graphics/alpha_copy_tables.hpp"

namespace qalen::graphics {
namespace {

constexpr std::array<std::uint16_t, 256 * 256> build_reciprocal_table() {
    std::array<std::uint16_t, 256 * 256> table{};
    // Starts at a = 1 so nothing divides by zero; row 0 keeps the zeros of value-initialisation.
    // Example: a = 3, k = 2 stores 512 / 3 = 170.
    for (int a = 1; a < 256; ++a)
        for (int k = 0; k < 256; ++k)
            table[static_cast<std::size_t>(a * 256 + k)] = static_cast<std::uint16_t>(256 * k / a);
    return table;
}

constexpr std::array<std::int16_t, 257 * 512> build_alpha_product_table() {
    std::array<std::int16_t, 257 * 512> table{};
    for (int a = 0; a <= 256; ++a)
        for (int x = -255; x <= 256; ++x)
            table[static_cast<std::size_t>(a * 512 + x + 255)] = static_cast<std::int16_t>(a * x / 255);
    return table;
}

}  // namespace

constinit const std::array<std::uint16_t, 256 * 256> kReciprocalTable = build_reciprocal_table();
constinit const std::array<std::int16_t, 257 * 512> kAlphaProductTable = build_alpha_product_table();

}  // namespace qalen::graphics
