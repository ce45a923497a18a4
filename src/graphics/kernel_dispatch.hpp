// The engine's choice of row kernels: one processor form (portable scalar, SSE2 or AVX2) and the kernel of
// every variant and blend mode in it. Every form gives the same bytes as the scalar one for every input;
// the choice only changes speed. A KernelSet is a plain value: whoever builds the engine makes one and hands
// it to the composition and the image operations.
#pragma once

#include <optional>
#include <string_view>

#include "graphics/blend_kernels.hpp"
#include "graphics/kernel_table.hpp"

namespace qalen::graphics {

enum class SimdForm { Scalar, Sse2, Avx2 };

// "scalar", "sse2" or "avx2" (the values of the QALEN_SIMD switch); nothing for any other text.
std::optional<SimdForm> parse_simd_form(std::string_view text);
const char* simd_form_name(SimdForm form);
// Whether this processor (and this build) can run `form`.
bool simd_form_supported(SimdForm form);
// The fastest supported form.
SimdForm best_simd_form();

class KernelSet {
  public:
    // The fastest form the processor has, or the one `forced` names. A forced form the processor lacks
    // falls back to the best one below it (AVX2 -> SSE2 -> scalar), so a forced switch never crashes.
    explicit KernelSet(std::optional<SimdForm> forced = std::nullopt);

    SimdForm form() const { return form_; }

    // The kernel for a layer: A, B and C by the mode and by whether the opacity is full (256) or partial
    // (0..255); D by the mode alone. A mode outside 0..18 draws as mode 0; opacity is clamped to 0..256.
    RowKernel select_kernel(KernelVariant variant, int mode, int opacity) const;

    FillRow fill() const { return table_.fill; }
    CopyRow copy() const { return table_.copy; }

  private:
    SimdForm form_;
    KernelTable table_;
};

}  // namespace qalen::graphics
