#include "graphics/blend_tables.hpp"

#include "graphics/blend_functions.hpp"

#include <algorithm>
#include <utility>

namespace qalen::graphics {
namespace {

template <class Formula>
constexpr ModeTable build_mode_table(Formula formula) {
    ModeTable table{};
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) table[static_cast<std::size_t>(s * 256 + d)] = formula(s, d);
    return table;
}

constexpr std::uint8_t byte_of(int v) {
    return static_cast<std::uint8_t>(v);
}
constexpr int clamp_byte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The smallest integer >= sqrt(n) for n >= 0. The soft-light curve truncates 16384 minus a square root (a
// positive value that is never a whole number unless the root is), which is 16384 minus this ceiling; so
// the table needs no floating point and is the same on every compiler.
constexpr std::int64_t ceil_sqrt(std::int64_t n) {
    std::int64_t low = 0, high = 1 << 16;  // floor(sqrt(n)) lies in [low, high) for n < 2^32
    while (high - low > 1) {
        const std::int64_t mid = (low + high) / 2;
        (mid * mid <= n ? low : high) = mid;
    }
    return low * low == n ? low : low + 1;
}

// The two multipliers of the soft-light curve for each d.
struct SoftLightFactors {
    std::array<std::int64_t, 256> plain{};   // trunc(16384 - sqrt(256 - d))
    std::array<std::int64_t, 256> scaled{};  // trunc(16384 - sqrt(256 - d) * (768 - 8d)), for d <= 32
};
constexpr SoftLightFactors build_soft_light_factors() {
    SoftLightFactors f;
    for (std::int64_t d = 0; d < 256; ++d) {
        f.plain[static_cast<std::size_t>(d)] = 16384 - ceil_sqrt(256 - d);
        // sqrt(256 - d) * m = sqrt((256 - d) * m * m) for the positive multiplier m.
        const std::int64_t m = 768 - 8 * d;
        if (d <= 32) f.scaled[static_cast<std::size_t>(d)] = 16384 - ceil_sqrt((256 - d) * m * m);
    }
    return f;
}

constexpr int soft_light(const SoftLightFactors& f, int s, int d) {
    const auto i = static_cast<std::size_t>(d);
    std::int64_t shifted;
    if (s < 128)
        shifted = ((s - 128) * f.plain[i]) >> 15;
    else if (d <= 32)
        shifted = ((s - 128) * f.scaled[i]) >> 15;
    else
        shifted = ((s - 128) * f.plain[i]) >> 16;
    return clamp_byte(d + static_cast<int>(shifted));
}
constexpr SoftLightFactors kSoftLightFactors = build_soft_light_factors();

// The overlay and hard-light curve with `base` the channel that chooses the branch.
constexpr int overlay_curve(int base, int other) {
    if (base < 128) return 2 * other * base / 255;
    if (base == 128) return other;
    return (2 * base - 1 + other * (512 - 2 * base) / 255) % 256;
}

}  // namespace

constinit const ModeTable kQuotientTable = build_mode_table([](int s, int d) {
    if (d == 0) return byte_of(s > 0 ? 255 : 0);
    return byte_of(std::min(255, 255 * s / d));
});
constinit const ModeTable kOverlayTable =
    build_mode_table([](int s, int d) { return byte_of(overlay_curve(d, s)); });
constinit const ModeTable kDodgeTable =
    build_mode_table([](int s, int d) { return byte_of(std::min(255, 256 * d / (256 - s))); });
constinit const ModeTable kBurnTable =
    build_mode_table([](int s, int d) { return byte_of(std::max(0, 255 - 256 * (255 - d) / (s + 1))); });
constinit const ModeTable kHardLightTable =
    build_mode_table([](int s, int d) { return byte_of(overlay_curve(s, d)); });
constinit const ModeTable kSoftLightTable =
    build_mode_table([](int s, int d) { return byte_of(soft_light(kSoftLightFactors, s, d)); });
constinit const ModeTable kVividLightTable = build_mode_table([](int s, int d) {
    if (s < 128) return byte_of(s == 0 ? 0 : std::max(0, 255 - 255 * (255 - d) / (2 * s)));
    return byte_of(s == 255 ? 255 : std::min(255, 255 * d / (510 - 2 * s)));
});

namespace {
template <class Formula>
constexpr std::array<std::uint8_t, 511> build_sum_table(Formula formula) {
    std::array<std::uint8_t, 511> table{};
    for (int x = 0; x < 511; ++x) table[static_cast<std::size_t>(x)] = byte_of(formula(x));
    return table;
}
}  // namespace

constinit const std::array<std::uint8_t, 511> kSaturateTable =
    build_sum_table([](int x) { return std::min(x, 255); });
constinit const std::array<std::uint8_t, 511> kPositivePartTable =
    build_sum_table([](int x) { return std::max(x - 255, 0); });

namespace {
template <int... mode>
constexpr std::array<int (*)(int, int), kBlendModeCount> mode_functions(std::integer_sequence<int, mode...>) {
    return {&blend::ModeOf<mode>::f...};
}
constexpr auto kModeFunctions = mode_functions(std::make_integer_sequence<int, kBlendModeCount>{});
}  // namespace

int blend_value(int mode, int s, int d) {
    if (mode < 0 || mode >= kBlendModeCount) mode = kBlendNormal;
    return kModeFunctions[static_cast<std::size_t>(mode)](s, d);
}

}  // namespace qalen::graphics
