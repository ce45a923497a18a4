// Hostile inputs for parsers: every truncation of a valid image, and each field set to 0, -1 and its largest
// value. A parser under test must reject or accept each variant cleanly (the sanitizer build catches the
// rest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/byte_reader.hpp"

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

}  // namespace qalen::test
