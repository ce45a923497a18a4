// Every row kernel of one processor form, by variant, blend mode and (for A, B and C) [partial] = 0 or
// [full] = 1. The scalar form is complete; a SIMD form starts from a copy of it and replaces what it
// implements, so every slot is always filled. Plain arrays, so that the SIMD files (compiled for their own
// instruction sets) read it without instantiating any shared inline function.
#pragma once

#include "graphics/blend_kernels.hpp"
#include "graphics/blend_tables.hpp"

namespace qalen::graphics {

struct KernelTable {
    RowKernel opaque[kBlendModeCount][2] = {};
    RowKernel alpha[kBlendModeCount][2] = {};
    RowKernel maskedOpaque[kBlendModeCount][2] = {};
    RowKernel maskedAlpha[kBlendModeCount] = {};
    FillRow fill = nullptr;
    CopyRow copy = nullptr;
};

// The portable kernels: the reference every other form must match byte for byte. SIMD forms call them for
// the pixels left over after their last whole vector.
extern const KernelTable kScalarKernels;

// Replace modes 0-3 of variants A and B and the fill and copy routines with the SSE2 or AVX2 forms. Only
// call the AVX2 one when the processor has AVX2; both exist only on x86-64.
void install_sse2_kernels(KernelTable& table);
void install_avx2_kernels(KernelTable& table);

}  // namespace qalen::graphics
