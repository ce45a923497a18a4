// One numbered script variable: an array (a scalar is an array of one element) of integers, doubles or texts.
//
// The kind decides which storage is current; the storage of the current kind always holds exactly
// `elementCount` elements. Elements are addressed row-major (the last subscript varies fastest). An element
// index is valid when it is below `elementCount`, compared unsigned: writes to other elements do nothing and
// reads give 0 or an empty text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qalen {

enum class ValueKind : std::uint8_t { Undefined = 0, Integer = 1, Double = 2, Text = 3 };

inline constexpr std::size_t kMaxDimensions = 8;
inline constexpr std::int64_t kMaxElements = 4'000'000;
// The longest text an expression or an assignment handles (its buffers hold 4096 bytes with the terminator).
inline constexpr std::size_t kMaxTextLength = 4095;

using Dimensions = std::array<std::uint32_t, kMaxDimensions>;

// The number of elements of a shape, or why the shape cannot be made.
struct ShapeCount {
    enum class Status { Ok, TooMany, Empty };
    Status status = Status::Ok;
    std::int64_t elementCount = 0;
};
// No dimensions make one element; a zero dimension makes none; products above the limit are TooMany.
ShapeCount countElements(std::uint8_t dimCount, const Dimensions& dims);

struct VariableRecord {
    std::uint8_t varClass = 0;  // 1..4 from the definitions: save data and resets select by class
    ValueKind kind = ValueKind::Undefined;
    std::uint8_t dimCount = 0;
    Dimensions dims{};  // entries beyond dimCount are 0
    std::int64_t elementCount = 0;
    std::vector<std::int64_t> integers;
    std::vector<double> doubles;
    std::vector<std::string> texts;  // no text holds a NUL byte

    bool validElement(std::int64_t element) const {
        return static_cast<std::uint64_t>(element) < static_cast<std::uint64_t>(elementCount);
    }
};

// The text as scripts see it: C strings end at their first NUL.
inline std::string_view untilNul(std::string_view text) {
    std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The longest prefix of `text` that fits in a text value (kMaxTextLength bytes) without splitting a
// double-byte character.
std::string_view clipToTextValue(std::string_view text);

// Makes `record` a variable of `kind` with the given shape (elementCount must come from countElements) and
// sets every element to the value; storage of other kinds is released.
void fillInteger(VariableRecord& record, std::uint8_t dimCount, const Dimensions& dims,
                 std::int64_t elementCount, std::int64_t value);
void fillDouble(VariableRecord& record, std::uint8_t dimCount, const Dimensions& dims,
                std::int64_t elementCount, double value);
void fillText(VariableRecord& record, std::uint8_t dimCount, const Dimensions& dims,
              std::int64_t elementCount, std::string_view value);

// Keeps the first min(old, new) elements; new numbers are 0 and new texts empty. The record must be a defined
// one-dimensional variable and newCount within 1..kMaxElements.
void resizeElements(VariableRecord& record, std::int64_t newCount);

}  // namespace qalen
