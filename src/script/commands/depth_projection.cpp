#include "script/commands/depth_projection.hpp"

#include <utility>

#include "base/numeric.hpp"
#include "script/result_store.hpp"

namespace qalen::commands {

namespace {

// The number of elements of a variable; 0 for a number without a slot.
std::int64_t elementCountOf(const Variables& vars, std::uint32_t number) {
    // A number without a record gives null here, and the count of 0 makes the read loops below
    // read nothing.
    const VariableRecord* record = vars.find(number);
    return record ? record->elementCount : 0;
}

// 2^((reference - depth + shift) / 100): the factor of a depth relative to the reference depth.
double depthFactor(double reference, double depth, double shift) {
    // Example: reference 200, depth 100 and shift 0 give 2^(100/100) = 2; a depth of 300 gives
    // 2^-1 = 0.5.
    return numeric::powerOfTwo((reference - depth + shift) / 100.0);
}

}  // namespace

DepthProjection projectDepth(const DepthInputs& in) {
    const auto& I = in.i;
    const auto& D = in.d;
    DepthProjection out;

    // The fixed case: the position and the scales as given, no depth at all.
    if (I[7] != 0) {
        // Example: D[13] = 50, D[18] = 20 and D[16] = 100 give x = 50 - 20 * 100 / 100 = 30.
        out.x = D[13] - D[18] * D[16] / 100.0;
        out.y = D[14] - D[19] * D[17] / 100.0;
        out.scaleX = D[16];
        out.scaleY = D[17];
        return out;
    }

    const bool sameIdentity = I[1] == I[2];
    // When I[1] equals I[2], I[4] is never consulted.
    const bool offsetCase = !sameIdentity && I[4] != 0;

    const double shift = D[5] + D[30];
    const double k1 = depthFactor(D[27], D[8], shift);
    // k1 always uses D[8]; only k2 switches to D[24] in the offset case.
    const double k2 = depthFactor(D[27], offsetCase ? D[24] : D[15], shift);

    // I[5] is converted before halving, so an odd value such as 5 contributes 2.5.
    const double bx =
        static_cast<double>(I[5]) * 0.5 + D[11] * D[20] + (D[6] - D[9] - D[20] * (D[3] + D[28])) * k1;
    const double by =
        static_cast<double>(I[6]) * 0.5 + D[12] * D[21] + (D[7] - D[10] - D[21] * (D[4] + D[29])) * k1;
    // The anchor term that every depth case ends with.
    const double anchorX = (100.0 - D[16]) * D[18] * k2 / 100.0;
    const double anchorY = (100.0 - D[17]) * D[19] * k2 / 100.0;

    if (sameIdentity) {
        // Here the D[9] (and D[10]) subtracted inside bx stays subtracted, because the other two
        // cases are the only ones that add D[9] * k1 back.
        out.x = bx + anchorX;
        out.y = by + anchorY;
    } else if (!offsetCase) {
        out.x = bx + D[9] * k1 + (D[13] * D[20] - D[18]) * k2 + anchorX;
        out.y = by + D[10] * k1 + (D[14] * D[21] - D[19]) * k2 + anchorY;
    } else {
        out.x = bx + D[9] * k1 + ((D[13] + D[22]) * D[20] - D[18] - D[25]) * k2 + anchorX;
        out.y = by + D[10] * k1 + ((D[14] + D[23]) * D[21] - D[19] - D[26]) * k2 + anchorY;
    }
    // Every depth case scales by k2, so with k2 = 0.5 a D[16] of 80 becomes 40.
    out.scaleX = D[16] * k2;
    out.scaleY = D[17] * k2;
    return out;
}

int runDepthProjection(Variables& vars, std::uint32_t integerArray, std::uint32_t doubleArray) {
    DepthInputs inputs;
    const std::int64_t integerCount = elementCountOf(vars, integerArray);
    // The loop stops at the smaller of the array's element count and the input size, so the
    // remaining inputs keep their zero start.
    for (std::size_t k = 0; k < inputs.i.size() && static_cast<std::int64_t>(k) < integerCount; ++k)
        inputs.i[k] = vars.readInteger(integerArray, static_cast<std::int64_t>(k));
    const std::int64_t doubleCount = elementCountOf(vars, doubleArray);
    for (std::size_t k = 0; k < inputs.d.size() && static_cast<std::int64_t>(k) < doubleCount; ++k)
        inputs.d[k] = vars.readDouble(doubleArray, static_cast<std::int64_t>(k));

    const DepthProjection out = projectDepth(inputs);
    const std::pair<std::size_t, double> results[] = {
        {kDepthResultX, out.x},
        {kDepthResultY, out.y},
        {kDepthResultScaleX, out.scaleX},
        {kDepthResultScaleY, out.scaleY},
    };
    for (const auto& [index, value] : results) {
        auto element = static_cast<std::int64_t>(index);
        // A D of 33 elements receives only x and y, and a D of 31 or fewer receives nothing; the
        // command still gives 0.
        if (element < doubleCount) storeDoubleResult(vars, {doubleArray, element}, value);
    }
    return 0;
}

}  // namespace qalen::commands
