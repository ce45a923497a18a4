// Hostile inputs for parsers: every truncation of a valid image, and each field set to 0, -1 and its largest
// value. A parser under test must reject or accept each variant cleanly (the sanitizer build catches the
// rest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "base/byte_reader.hpp"

namespace qalen::test {

// Calls check(prefix, length) for every prefix of `image` shorter than the whole, from empty upwards. Each
// prefix is a fresh copy, so reading past its end is caught by the address sanitizer.
template <class Check>
void forEachTruncation(const Bytes& image, Check&& check) {
    for (std::size_t length = 0; length < image.size(); ++length) {
        const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        check(prefix, length);
    }
}

// A little-endian field of a file image.
struct Field {
    std::size_t offset = 0;
    std::size_t width = 4;  // 1, 2, 4 or 8 bytes
    const char* name = "";
};

enum class Extreme { Zero, MinusOne, SignedMax };
inline const char* extremeName(Extreme e) {
    switch (e) {
        case Extreme::Zero:
            return "0";
        case Extreme::MinusOne:
            return "-1";
        case Extreme::SignedMax:
            return "max";
    }
    return "";
}

// `image` with one field overwritten: 0, all ones (-1, also the unsigned maximum) or the signed maximum.
inline Bytes withField(const Bytes& image, const Field& field, Extreme value) {
    Bytes out = image;
    for (std::size_t i = 0; i < field.width && field.offset + i < out.size(); ++i) {
        std::uint8_t byte = 0;
        if (value == Extreme::MinusOne) byte = 0xFF;
        if (value == Extreme::SignedMax) byte = i + 1 == field.width ? 0x7F : 0xFF;
        out[field.offset + i] = byte;
    }
    return out;
}

// Calls check(variant, description) for each field set to each extreme.
template <class Check>
void forEachFieldExtreme(const Bytes& image, std::span<const Field> fields, Check&& check) {
    for (const Field& field : fields)
        for (Extreme e : {Extreme::Zero, Extreme::MinusOne, Extreme::SignedMax})
            check(withField(image, field, e), std::string(field.name) + " = " + extremeName(e));
}

// `image` damaged at random the way disks and careless tools damage files: a few bytes overwritten, the end
// cut off, a 32-bit field set to an extreme, or bytes inserted. The same generator state gives the same
// damage.
inline Bytes randomlyDamaged(const Bytes& image, std::mt19937& random, std::string& description) {
    Bytes out = image;
    auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    switch (random() % 4) {
        case 0:
            description = "bytes overwritten";
            for (std::size_t i = 0, n = 1 + below(7); i < n && !out.empty(); ++i)
                out[below(out.size())] = static_cast<std::uint8_t>(random());
            break;
        case 1:
            description = "cut short";
            out.resize(below(out.size()));
            break;
        case 2: {
            description = "field set to an extreme";
            const Extreme extremes[] = {Extreme::Zero, Extreme::MinusOne, Extreme::SignedMax};
            if (out.size() >= 4)
                out = withField(out, Field{below(out.size() - 3), 4, ""}, extremes[random() % 3]);
            break;
        }
        default:
            description = "bytes inserted";
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(below(out.size() + 1)), 1 + below(8),
                       static_cast<std::uint8_t>(random()));
            break;
    }
    return out;
}

}  // namespace qalen::test
