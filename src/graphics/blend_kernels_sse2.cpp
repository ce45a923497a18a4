// The SSE2 form of the SIMD kernels: four pixels per step. SSE2 is part of every x86-64 processor.
#include "graphics/kernel_table.hpp"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "graphics/simd_kernel_bodies.hpp"

namespace qalen::graphics {
namespace {

// Operations the shared kernel bodies in simd::install are written against, each mapped to one or
// two SSE2 intrinsics; V holds four BGRA pixels.
struct Sse2Ops {
    using V = __m128i;
    static constexpr std::size_t kPixels = 4;
    // Unaligned load and store, which is why any 4-byte-aligned pointer works.
    static V load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V splat32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static V words(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V zero() { return _mm_setzero_si128(); }
    // Interleaving with a zero register widens eight bytes (two pixels) to 16-bit words;
    // unpack_high does the other two pixels.
    static V unpack_low(V v, V z) { return _mm_unpacklo_epi8(v, z); }
    static V unpack_high(V v, V z) { return _mm_unpackhi_epi8(v, z); }
    // Signed 16-bit words saturate to 0..255 when narrowed back to bytes.
    static V pack(V low, V high) { return _mm_packus_epi16(low, high); }
    static V adds_u8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm_subs_epu8(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    // Logical shift: divides each 16-bit word by 256.
    static V shr8(V v) { return _mm_srli_epi16(v, 8); }
    // A signed comparison, correct while the words stay below 32768.
    static V min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V subs_u16(V a, V b) { return _mm_subs_epu16(a, b); }
    static V and_bits(V a, V b) { return _mm_and_si128(a, b); }
    static V or_bits(V a, V b) { return _mm_or_si128(a, b); }
    static V and_not(V a, V b) { return _mm_andnot_si128(a, b); }
    static V add8(V a, V b) { return _mm_add_epi8(a, b); }
    static V max_u8(V a, V b) { return _mm_max_epu8(a, b); }
    static V equal8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    // The byte mask is 0xFFFF only when all four 32-bit lanes match.
    static bool all_equal32(V a, V b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF; }
    // Selector 0xFF copies word 3 of each four-word group, so after unpacking, each pixel's alpha
    // fills all four of its words.
    static V alpha_words(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
    // In each 64-bit lane the low 48 bits are set: the B, G and R words of one unpacked pixel,
    // with its alpha word cleared.
    static V colour_lanes() { return _mm_set1_epi64x(0x0000FFFFFFFFFFFFLL); }
};

}  // namespace

void install_sse2_kernels(KernelTable& table) {
    simd::install<Sse2Ops>(table);
}

}  // namespace qalen::graphics

#else

namespace qalen::graphics {
// On other targets the table is left as it was given.
void install_sse2_kernels(KernelTable&) {}
}  // namespace qalen::graphics

#endif
