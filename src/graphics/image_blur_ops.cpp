#include "graphics/image_blur_ops.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/image_colour_ops.hpp"

namespace qalen::graphics {

namespace {

// Beyond this many steps from the plateau the halved weight is 0.
constexpr int kTailSteps = 9;

// A window profile: a plateau of equal weights and a few single places outside it. `total[m]` is the sum of
// the weights of the first m places (a window cut to m pixels weighs that much).
struct BlurProfile {
    std::int64_t radius = 1;
    std::int64_t plateauFirst = 0;
    std::int64_t plateauLast = 0;
    std::uint32_t plateauWeight = 1;
    struct Tail {
        std::int64_t place;
        std::uint32_t weight;
    };
    std::vector<Tail> tails;  // ascending places
    std::vector<std::uint64_t> total;
};

std::int64_t radius_of(std::int64_t n) {
    return std::max<std::int64_t>(n, 1);
}

BlurProfile weighted_profile(std::int64_t n) {
    BlurProfile p;
    p.radius = radius_of(n);
    p.plateauFirst = p.radius - p.radius / 4;
    p.plateauLast = p.radius + p.radius / 4;
    p.plateauWeight = 512;
    for (int step = kTailSteps; step >= 1; --step)
        if (p.plateauFirst - step >= 0) p.tails.push_back({p.plateauFirst - step, 512u >> step});
    for (int step = 1; step <= kTailSteps; ++step)
        if (p.plateauLast + step <= 2 * p.radius) p.tails.push_back({p.plateauLast + step, 512u >> step});
    return p;
}

void fill_totals(BlurProfile& p) {
    p.total.assign(static_cast<std::size_t>(2 * p.radius + 2), 0);
    for (std::int64_t k = 0; k <= 2 * p.radius; ++k) {
        std::uint64_t w = (k >= p.plateauFirst && k <= p.plateauLast) ? p.plateauWeight : 0;
        for (const auto& t : p.tails)
            if (t.place == k) w = t.weight;
        p.total[static_cast<std::size_t>(k + 1)] = p.total[static_cast<std::size_t>(k)] + w;
    }
}

// num / den rounded down, through a reciprocal: the quotients are at most 255 and the divisors below 2^20,
// so a quotient that is not whole lies at least 2^-20 below the next whole number, far more than the error
// of the product; the small bias lifts exact quotients that the product puts just below.
struct Divisor {
    double reciprocal = 1;
    explicit Divisor(std::uint64_t den) : reciprocal(1.0 / static_cast<double>(den)) {}
    std::uint32_t divide(std::uint64_t num) const {
        return static_cast<std::uint32_t>(static_cast<double>(num) * reciprocal + 1e-7);
    }
};

// The window of place p on a line of `length` pixels.
struct Window {
    std::int64_t first;
    std::int64_t last;
};
Window window_at(std::int64_t p, std::int64_t length, std::int64_t radius) {
    return {std::max<std::int64_t>(0, p - radius), std::min<std::int64_t>(length - 1, p + radius)};
}

// Along each row of `area` of `source` into `out` (area-sized).
void blur_rows(ConstPicture source, const PixelRect& area, Picture out, const BlurProfile& profile,
               unsigned channels) {
    const std::int64_t length = area.width();
    std::vector<std::uint32_t> prefix(static_cast<std::size_t>((length + 1) * 4));
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        const std::uint32_t* in = source.row(y) + area.left;
        std::uint32_t* to = out.row(y - area.top);
        for (int c = 0; c < 4; ++c) prefix[static_cast<std::size_t>(c)] = 0;
        for (std::int64_t x = 0; x < length; ++x)
            for (int c = 0; c < 4; ++c)
                prefix[static_cast<std::size_t>((x + 1) * 4 + c)] =
                    prefix[static_cast<std::size_t>(x * 4 + c)] +
                    static_cast<std::uint32_t>(channel(in[x], c));
        auto sum = [&](std::int64_t first, std::int64_t last, int c) -> std::uint64_t {
            if (first > last) return 0;
            return prefix[static_cast<std::size_t>((last + 1) * 4 + c)] -
                   prefix[static_cast<std::size_t>(first * 4 + c)];
        };
        for (std::int64_t x = 0; x < length; ++x) {
            const Window w = window_at(x, length, profile.radius);
            const std::int64_t places = w.last - w.first + 1;
            const std::uint64_t den = profile.total[static_cast<std::size_t>(places)];
            const std::int64_t plateauFirst = w.first + profile.plateauFirst;
            const std::int64_t plateauLast = std::min(w.last, w.first + profile.plateauLast);
            const Divisor divisor(den != 0 ? den : static_cast<std::uint64_t>(places));
            std::uint32_t result = in[x];
            for (int c = 0; c < 4; ++c) {
                if ((channels & (1u << c)) == 0) continue;
                std::uint64_t num;
                if (den == 0) {
                    num = sum(w.first, w.last, c);
                } else {
                    num = profile.plateauWeight * sum(plateauFirst, plateauLast, c);
                    for (const auto& t : profile.tails) {
                        const std::int64_t at = w.first + t.place;
                        if (at > w.last) break;
                        num += static_cast<std::uint64_t>(t.weight) *
                               static_cast<std::uint64_t>(channel(in[at], c));
                    }
                }
                const std::uint32_t value = divisor.divide(num);
                result = (result & ~(0xFFu << (8 * c))) | value << (8 * c);
            }
            to[x] = result;
        }
    }
}

// Along each column of `area` of `source` into `out` (area-sized). The plateau's rows move down as the
// output row does (both of its ends only ever advance), so its column sums slide.
void blur_columns(ConstPicture source, const PixelRect& area, Picture out, const BlurProfile& profile,
                  unsigned channels) {
    const std::int64_t width = area.width();
    const std::int64_t length = area.height();
    auto sourceRow = [&](std::int64_t j) { return source.row(area.top + j) + area.left; };
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width * 4), 0);
    std::vector<std::uint64_t> num(static_cast<std::size_t>(width * 4));
    auto addRow = [&](std::int64_t j, bool add) {
        const std::uint32_t* in = sourceRow(j);
        for (std::int64_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                auto& s = sums[static_cast<std::size_t>(x * 4 + c)];
                const auto v = static_cast<std::uint32_t>(channel(in[x], c));
                s = add ? s + v : s - v;
            }
    };
    std::int64_t low = 0, high = 0;  // the rows [low, high) in `sums`
    for (std::int64_t y = 0; y < length; ++y) {
        const Window w = window_at(y, length, profile.radius);
        const std::int64_t places = w.last - w.first + 1;
        const std::uint64_t den = profile.total[static_cast<std::size_t>(places)];
        // Without weights the plain average: the plateau becomes the whole window.
        const std::int64_t first = den != 0 ? w.first + profile.plateauFirst : w.first;
        const std::int64_t end =
            std::max(first, (den != 0 ? std::min(w.last, w.first + profile.plateauLast) : w.last) + 1);
        if (first < low || first >= high) {
            std::fill(sums.begin(), sums.end(), 0u);
            low = high = first;
        }
        for (; high < end; ++high) addRow(high, true);
        for (; low < first; ++low) addRow(low, false);
        const std::uint64_t scale = den != 0 ? profile.plateauWeight : 1;
        for (std::size_t i = 0; i < num.size(); ++i) num[i] = scale * sums[i];
        if (den != 0)
            for (const auto& t : profile.tails) {
                const std::int64_t at = w.first + t.place;
                if (at > w.last) break;
                const std::uint32_t* in = sourceRow(at);
                for (std::int64_t x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c)
                        num[static_cast<std::size_t>(x * 4 + c)] +=
                            static_cast<std::uint64_t>(t.weight) *
                            static_cast<std::uint64_t>(channel(in[x], c));
            }
        const Divisor divisor(den != 0 ? den : static_cast<std::uint64_t>(places));
        const std::uint32_t* in = sourceRow(y);
        std::uint32_t* to = out.row(y);
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t result = in[x];
            for (int c = 0; c < 4; ++c)
                if (channels & (1u << c))
                    result = (result & ~(0xFFu << (8 * c))) |
                             divisor.divide(num[static_cast<std::size_t>(x * 4 + c)]) << (8 * c);
            to[x] = result;
        }
    }
}

// --- the box blur: every weight 1, so the window's sum slides and its count is the divisor ---
//
// The quotients of a box blur have divisors of at most 513 (a window of 2 * 256 + 1) and sums below 2^17, so
// a float product with the divisor's reciprocal is exact once lifted by 1/1024: the product errs by less than
// 255 * 2^-22, and a quotient that is not whole lies at least 1/513 below the next whole number.
constexpr float kBoxBias = 1.0f / 1024;

struct BoxReciprocals {
    std::vector<float> of;  // of[m] = 1 / m
    explicit BoxReciprocals(std::int64_t radius) : of(static_cast<std::size_t>(2 * radius + 2), 0.0f) {
        for (std::size_t m = 1; m < of.size(); ++m) of[m] = 1.0f / static_cast<float>(m);
    }
};

// The byte mask of the channels a blur averages.
std::uint32_t channel_mask(unsigned channels) {
    std::uint32_t mask = 0;
    for (int c = 0; c < 4; ++c)
        if (channels & (1u << c)) mask |= 0xFFu << (8 * c);
    return mask;
}

inline std::uint32_t box_average(const std::uint32_t (&sums)[4], float reciprocal) {
    std::uint32_t result = 0;
    for (int c = 0; c < 4; ++c)
        result |= static_cast<std::uint32_t>(static_cast<float>(sums[c]) * reciprocal + kBoxBias) << (8 * c);
    return result;
}

inline void add_pixel(std::uint32_t (&sums)[4], std::uint32_t p) {
    for (int c = 0; c < 4; ++c) sums[c] += (p >> (8 * c)) & 0xFFu;
}
inline void remove_pixel(std::uint32_t (&sums)[4], std::uint32_t p) {
    for (int c = 0; c < 4; ++c) sums[c] -= (p >> (8 * c)) & 0xFFu;
}

void box_rows(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius,
              unsigned channels) {
    const std::int64_t length = area.width();
    const BoxReciprocals reciprocals(radius);
    const std::uint32_t mask = channel_mask(channels);
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        const std::uint32_t* in = source.row(y) + area.left;
        std::uint32_t* to = out.row(y - area.top);
        std::uint32_t sums[4] = {0, 0, 0, 0};
        // The window of pixel x is [x - radius, x + radius] cut to the row: entering at x + radius, leaving
        // after x - radius.
        const std::int64_t firstLast = std::min(length - 1, radius);
        for (std::int64_t j = 0; j <= firstLast; ++j) add_pixel(sums, in[j]);
        for (std::int64_t x = 0; x < length; ++x) {
            const std::int64_t first = std::max<std::int64_t>(0, x - radius);
            const std::int64_t last = std::min(length - 1, x + radius);
            const std::uint32_t blurred =
                box_average(sums, reciprocals.of[static_cast<std::size_t>(last - first + 1)]);
            to[x] = (blurred & mask) | (in[x] & ~mask);
            if (x + radius + 1 < length) add_pixel(sums, in[x + radius + 1]);
            if (x - radius >= 0) remove_pixel(sums, in[x - radius]);
        }
    }
}

void box_columns(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius,
                 unsigned channels) {
    const std::int64_t width = area.width();
    const std::int64_t length = area.height();
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    const BoxReciprocals reciprocals(radius);
    const std::uint32_t mask = channel_mask(channels);
    auto rowBytes = [&](std::int64_t j) {
        return reinterpret_cast<const std::uint8_t*>(source.row(area.top + j) + area.left);
    };
    // One sum per byte of a row, so adding and removing rows are plain loops over bytes.
    std::vector<std::uint32_t> sums(bytes, 0);
    for (std::int64_t j = 0; j <= std::min(length - 1, radius); ++j) {
        const std::uint8_t* in = rowBytes(j);
        for (std::size_t i = 0; i < bytes; ++i) sums[i] += in[i];
    }
    std::vector<std::uint8_t> averaged(bytes);
    for (std::int64_t y = 0; y < length; ++y) {
        const std::int64_t first = std::max<std::int64_t>(0, y - radius);
        const std::int64_t last = std::min(length - 1, y + radius);
        const float reciprocal = reciprocals.of[static_cast<std::size_t>(last - first + 1)];
        for (std::size_t i = 0; i < bytes; ++i)
            averaged[i] = static_cast<std::uint8_t>(static_cast<float>(sums[i]) * reciprocal + kBoxBias);
        const std::uint32_t* in = source.row(area.top + y) + area.left;
        std::uint32_t* to = out.row(y);
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t blurred;
            std::memcpy(&blurred, averaged.data() + x * 4, 4);
            to[x] = (blurred & mask) | (in[x] & ~mask);
        }
        if (y + radius + 1 < length) {
            const std::uint8_t* entering = rowBytes(y + radius + 1);
            for (std::size_t i = 0; i < bytes; ++i) sums[i] += entering[i];
        }
        if (y - radius >= 0) {
            const std::uint8_t* leaving = rowBytes(y - radius);
            for (std::size_t i = 0; i < bytes; ++i) sums[i] -= leaving[i];
        }
    }
}

void run_passes(ConstPicture source, const PixelRect& area, Picture out, const BlurProfile& profile,
                BlurDirection direction, unsigned channels) {
    if (direction == BlurDirection::Rows) return blur_rows(source, area, out, profile, channels);
    if (direction == BlurDirection::Columns) return blur_columns(source, area, out, profile, channels);
    std::vector<std::uint32_t> temporary(static_cast<std::size_t>(area.width() * area.height()));
    const Picture between{temporary.data(), area.width(), area.height()};
    blur_rows(source, area, between, profile, channels);
    blur_columns(between, rect_at(0, 0, area.width(), area.height()), out, profile, channels);
}

}  // namespace

std::uint32_t weighted_profile_weight(std::int64_t radius, std::int64_t k) {
    BlurProfile p = weighted_profile(radius);
    fill_totals(p);
    return static_cast<std::uint32_t>(p.total[static_cast<std::size_t>(k + 1)] -
                                      p.total[static_cast<std::size_t>(k)]);
}

void box_blur(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius,
              BlurDirection direction, unsigned channels) {
    radius = radius_of(radius);
    if (direction == BlurDirection::Rows) return box_rows(source, area, out, radius, channels);
    if (direction == BlurDirection::Columns) return box_columns(source, area, out, radius, channels);
    std::vector<std::uint32_t> temporary(static_cast<std::size_t>(area.width() * area.height()));
    const Picture between{temporary.data(), area.width(), area.height()};
    box_rows(source, area, between, radius, channels);
    box_columns(between, rect_at(0, 0, area.width(), area.height()), out, radius, channels);
}

void weighted_blur(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius,
                   unsigned channels) {
    BlurProfile profile = weighted_profile(radius);
    fill_totals(profile);
    run_passes(source, area, out, profile, BlurDirection::Both, channels);
}

void shadow(ConstPicture source, const PixelRect& area, Picture out, std::int64_t radius) {
    weighted_blur(source, area, out, radius, kBlurAlpha);
    for (std::int64_t i = 0, n = out.width * out.height; i < n; ++i) out.pixels[i] &= kAlphaMask;
}

}  // namespace qalen::graphics
