// The portable row kernels, one instance per variant and blend mode.
#include <cstring>
#include <type_traits>
#include <utility>

#include "graphics/blend_functions.hpp"
#include "graphics/kernel_table.hpp"

namespace qalen::graphics {
namespace {

using Bytes = unsigned char*;
using ConstBytes = const unsigned char*;

// d + (((F - d) * w) >> shift): the shift of a negative product rounds towards minus infinity.
inline unsigned char towards(int d, int f, int w, int shift) {
    // Uses the arithmetic right shift of negative ints, so d = 10, F = 0, w = 1, shift 8 gives 10
    // + (-10 >> 8) = 9. With w <= 2^shift the result lies between d and F.
    return static_cast<unsigned char>(d + (((f - d) * w) >> shift));
}

// Full opacity (256) and anything above it act as 255 here, which moves d by 255 / 256 and so
// never fully reaches F.
inline int partial_opacity(const BlendParams& params) {
    return params.opacity < 0 ? 0 : (params.opacity > 255 ? 255 : params.opacity);
}

// Treats the run as count * 4 bytes, so the alpha byte is blended like the colours.
template <class Mode>
void opaque_full(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t*, std::size_t count,
                 const BlendParams&) {
    // Normal's F is s, so every byte becomes the source byte, the same as one memcpy.
    if constexpr (std::is_same_v<Mode, blend::Normal>) {
        if (count > 0) std::memcpy(dst, src, count * 4);  // an empty run may come with null pointers
    } else {
        const auto d = reinterpret_cast<Bytes>(dst);
        const auto s = reinterpret_cast<ConstBytes>(src);
        for (std::size_t i = 0; i < count * 4; ++i) d[i] = static_cast<unsigned char>(Mode::f(s[i], d[i]));
    }
}

template <class Mode>
void opaque_partial(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t*, std::size_t count,
                    const BlendParams& params) {
    const int a = partial_opacity(params);
    const auto d = reinterpret_cast<Bytes>(dst);
    const auto s = reinterpret_cast<ConstBytes>(src);
    // Opacity 0 gives a zero product and leaves every byte unchanged.
    for (std::size_t i = 0; i < count * 4; ++i) d[i] = towards(d[i], Mode::f(s[i], d[i]), a, 8);
}

// The full flag is a template argument, so the weight choice is resolved at compile time.
template <class Mode, bool full>
void alpha_source(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t*, std::size_t count,
                  const BlendParams& params) {
    const int a = partial_opacity(params);
    const auto d = reinterpret_cast<Bytes>(dst);
    const auto s = reinterpret_cast<ConstBytes>(src);
    for (std::size_t p = 0; p < count * 4; p += 4) {
        const int sa = s[p + 3];
        // Full with sa = 0 gives w = 1; partial with a = 128, sa = 255 gives (32640 + 128) >> 8 =
        // 128.
        const int w = full ? sa + 1 : (a * sa + a) >> 8;
        // Only the partial form can yield 0 (sa = 0 gives a >> 8 = 0), and such pixels keep all
        // their bytes.
        if (w == 0) continue;
        // Offsets p..p+2 are B, G and R; the alpha byte at p + 3 is never written.
        for (std::size_t c = p; c < p + 3; ++c) d[c] = towards(d[c], Mode::f(s[c], d[c]), w, 8);
    }
}

template <class Mode>
void masked_opaque(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask, std::size_t count,
                   const BlendParams& params) {
    // C and D need a non-null curve; it is indexed by a mask byte, 0..255.
    const auto& curve = params.curve->weight;
    const auto d = reinterpret_cast<Bytes>(dst);
    const auto s = reinterpret_cast<ConstBytes>(src);
    const auto m = reinterpret_cast<ConstBytes>(mask);
    for (std::size_t p = 0; p < count * 4; p += 4) {
        // m[p] is the mask pixel's first byte, its blue channel.
        const int w = curve[m[p]];
        if (w <= 1) continue;
        for (std::size_t c = p; c < p + 3; ++c) d[c] = towards(d[c], Mode::f(s[c], d[c]), w, 8);
    }
}

template <class Mode>
void masked_alpha(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask, std::size_t count,
                  const BlendParams& params) {
    const auto& curve = params.curve->weight;
    const auto d = reinterpret_cast<Bytes>(dst);
    const auto s = reinterpret_cast<ConstBytes>(src);
    const auto m = reinterpret_cast<ConstBytes>(mask);
    for (std::size_t p = 0; p < count * 4; p += 4) {
        const int w = curve[m[p]];
        if (w <= 1) continue;
        const int sa = s[p + 3];
        // With sa = 0, Normal gets w2 = 0 and leaves d unchanged, while other modes still move d.
        // Example w = 200, sa = 100: Normal uses 20000, the others 20200, out of 65536.
        const int w2 = std::is_same_v<Mode, blend::Normal> ? w * sa : w * (sa + 1);
        for (std::size_t c = p; c < p + 3; ++c) d[c] = towards(d[c], Mode::f(s[c], d[c]), w2, 16);
    }
}

void fill_scalar(std::uint32_t* dst, std::size_t count, std::uint32_t pixel) {
    for (std::size_t i = 0; i < count; ++i) dst[i] = pixel;
}

void copy_scalar(std::uint32_t* dst, const std::uint32_t* src, std::size_t count) {
    if (count > 0) std::memcpy(dst, src, count * 4);  // an empty run may come with null pointers
}

// Slot 0 holds the partial-opacity kernel, slot 1 the full one.
template <int mode>
constexpr void add_mode(KernelTable& table) {
    using Mode = blend::ModeOf<mode>;
    table.opaque[mode][0] = &opaque_partial<Mode>;
    table.opaque[mode][1] = &opaque_full<Mode>;
    table.alpha[mode][0] = &alpha_source<Mode, false>;
    table.alpha[mode][1] = &alpha_source<Mode, true>;
    // One formula serves both opacity slots of C: the opacity is in the mask curve.
    table.maskedOpaque[mode][0] = &masked_opaque<Mode>;
    table.maskedOpaque[mode][1] = &masked_opaque<Mode>;
    // D has a single slot per mode.
    table.maskedAlpha[mode] = &masked_alpha<Mode>;
}

// The fold expression calls add_mode once for each mode number 0..kBlendModeCount - 1.
template <int... mode>
constexpr KernelTable build_scalar_table(std::integer_sequence<int, mode...>) {
    KernelTable table;
    (add_mode<mode>(table), ...);
    table.fill = &fill_scalar;
    table.copy = &copy_scalar;
    return table;
}

}  // namespace

// Built entirely at compile time, with a kernel for every mode, variant and slot, plus fill and
// copy.
constinit const KernelTable kScalarKernels =
    build_scalar_table(std::make_integer_sequence<int, kBlendModeCount>{});

}  // namespace qalen::graphics
