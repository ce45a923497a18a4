// 2^x without the C library: the depth projection's scales must not change with the machine the game runs on.
//
// x = n + j/32 + f with |f| <= 1/64: 2^x = 2^n * 2^(j/32) * 2^f. The 32 table values are held as a pair of
// doubles (the correctly rounded value plus the rest) and 2^f - 1 comes from its Taylor series, so the only
// roundings are those of a few multiplications and additions in a fixed order (multiply-adds are never fused
// in this code base) and of the final sum.
#include <cmath>

#include "base/numeric.hpp"

namespace qalen::numeric {

namespace {

struct TwoPart {
    double high;  // 2^(j/32) rounded to the nearest double
    double low;   // 2^(j/32) - high, rounded
};

// 2^(j/32) for j = 0..31, computed with 60 significant decimal digits.
constexpr TwoPart kPowers[32] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};

// (ln 2)^i / i! for i = 1..6: 2^f - 1 for |f| <= 1/64 to well below a unit in the last place.
constexpr double kSeries[6] = {
    0x1.62e42fefa39efp-1, 0x1.ebfbdff82c58fp-3,  0x1.c6b08d704a0c0p-5,
    0x1.3b2ab6fba4e77p-7, 0x1.5d87fe78a6731p-10, 0x1.430912f86c787p-13,
};

}  // namespace

double powerOfTwo(double exponent) {
    if (std::isnan(exponent)) return exponent;
    if (exponent >= 1024.0) return HUGE_VAL;
    if (exponent < -1100.0) return 0.0;  // below half the smallest subnormal; also -inf

    // Both steps are exact: the scaling is by a power of two and |t| < 2^16.
    double t = exponent * 32.0;
    double whole = std::round(t);
    double f = (t - whole) / 32.0;
    auto k = static_cast<int>(whole);
    int j = k & 31;  // two's complement: also right for negative k
    int n = (k - j) / 32;

    double p = kSeries[5];
    for (int i = 4; i >= 0; --i) p = p * f + kSeries[i];
    p = p * f;  // 2^f - 1

    const TwoPart& power = kPowers[j];
    double mantissa = power.high + (power.low + power.high * p);
    return std::ldexp(mantissa, n);
}

}  // namespace qalen::numeric
