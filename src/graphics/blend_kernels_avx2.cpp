// The AVX2 form of the SIMD kernels: eight pixels per step. This file alone is compiled with AVX2 enabled,
// and its code runs only after the processor reported AVX2 (kernel_dispatch.cpp). Byte unpacking and
// packing work within each 128-bit half, and so does every step here, so pixel order is kept.
#include "graphics/kernel_table.hpp"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>

#include "graphics/simd_kernel_bodies.hpp"

namespace qalen::graphics {
namespace {

struct Avx2Ops {
    using V = __m256i;
    static constexpr std::size_t kPixels = 8;
    static V load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(std::uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V splat32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V words(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V zero() { return _mm256_setzero_si256(); }
    static V unpack_low(V v, V z) { return _mm256_unpacklo_epi8(v, z); }
    static V unpack_high(V v, V z) { return _mm256_unpackhi_epi8(v, z); }
    static V pack(V low, V high) { return _mm256_packus_epi16(low, high); }
    static V adds_u8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm256_subs_epu8(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V shr8(V v) { return _mm256_srli_epi16(v, 8); }
    static V min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V subs_u16(V a, V b) { return _mm256_subs_epu16(a, b); }
    static V and_bits(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_bits(V a, V b) { return _mm256_or_si256(a, b); }
    static V and_not(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V add8(V a, V b) { return _mm256_add_epi8(a, b); }
    static V max_u8(V a, V b) { return _mm256_max_epu8(a, b); }
    static V equal8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static bool all_equal32(V a, V b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
    static V alpha_words(V v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
    static V colour_lanes() { return _mm256_set1_epi64x(0x0000FFFFFFFFFFFFLL); }
};

}  // namespace

void install_avx2_kernels(KernelTable& table) {
    simd::install<Avx2Ops>(table);
}

}  // namespace qalen::graphics

#else

namespace qalen::graphics {
void install_avx2_kernels(KernelTable&) {}
}  // namespace qalen::graphics

#endif
