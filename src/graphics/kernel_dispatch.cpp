/*
 * Parses, names and probes the three processor forms and builds a KernelSet from them. The
 * constructor copies the scalar table, then lets at most one installer overwrite its slots.
 * select_kernel indexes that table by variant, blend mode and a full-opacity flag.
 */
#include "graphics/kernel_dispatch.hpp"

#include <algorithm>

namespace qalen::graphics {

std::optional<SimdForm> parse_simd_form(std::string_view text) {
    if (text == "scalar") return SimdForm::Scalar;
    if (text == "sse2") return SimdForm::Sse2;
    if (text == "avx2") return SimdForm::Avx2;
    return std::nullopt;
}

const char* simd_form_name(SimdForm form) {
    switch (form) {
        case SimdForm::Sse2:
            return "sse2";
        case SimdForm::Avx2:
            return "avx2";
        case SimdForm::Scalar:
            break;
    }
    return "scalar";
}

bool simd_form_supported(SimdForm form) {
#if defined(__x86_64__)
    switch (form) {
        case SimdForm::Scalar:
        case SimdForm::Sse2:
            return true;
        case SimdForm::Avx2:
            return __builtin_cpu_supports("avx2") != 0;
    }
    return false;
#else
    return form == SimdForm::Scalar;
#endif
}

SimdForm best_simd_form() {
    // Tried from fastest down.
    for (SimdForm form : {SimdForm::Avx2, SimdForm::Sse2})
        if (simd_form_supported(form)) return form;
    return SimdForm::Scalar;
}

namespace {
SimdForm usable_form(std::optional<SimdForm> forced) {
    if (!forced) return best_simd_form();
    SimdForm form = *forced;
    while (!simd_form_supported(form)) form = static_cast<SimdForm>(static_cast<int>(form) - 1);
    return form;
}
}  // namespace

KernelSet::KernelSet(std::optional<SimdForm> forced) : form_(usable_form(forced)), table_(kScalarKernels) {
    if (form_ == SimdForm::Sse2) install_sse2_kernels(table_);
    if (form_ == SimdForm::Avx2) install_avx2_kernels(table_);
}

RowKernel KernelSet::select_kernel(KernelVariant variant, int mode, int opacity) const {
    if (mode < 0 || mode >= kBlendModeCount) mode = kBlendNormal;
    // After clamping, only 256 shifts to 1: opacity 300 clamps to 256 and gives 1, while 255 gives
    // 0.
    const int full = std::clamp(opacity, 0, 256) >> 8;
    switch (variant) {
        case KernelVariant::Opaque:
            return table_.opaque[mode][full];
        case KernelVariant::Alpha:
            return table_.alpha[mode][full];
        case KernelVariant::MaskedOpaque:
            return table_.maskedOpaque[mode][full];
        case KernelVariant::MaskedAlpha:
            // MaskedAlpha has one kernel per mode with no opacity split, so it leaves the switch.
            break;
    }
    return table_.maskedAlpha[mode];
}

}  // namespace qalen::graphics
