/*
 * Builds and reshapes the storage of a variable record. countElements turns a shape into an
 * element count or the reason it cannot be made; the fill functions replace a record's kind, shape
 * and every element at once, emptying the vectors of the other two kinds so only the current kind
 * holds data; resizeElements changes the length of a one-dimensional record in place.
 */
#include "script/variable_record.hpp"

#include "base/cp932.hpp"

namespace qalen {

ShapeCount countElements(std::uint8_t dimCount, const Dimensions& dims) {
    ShapeCount result;
    // Starting at 1 makes a shape with no dimensions a single element.
    std::int64_t count = 1;
    bool tooMany = false;
    for (std::size_t k = 0; k < dimCount && k < kMaxDimensions; ++k) {
        // A zero dimension wins even after the product overflowed: dims {3000, 3000, 0} gives
        // Empty, not TooMany.
        if (dims[k] == 0) return {ShapeCount::Status::Empty, 0};
        // Saturate instead of overflowing: once above the limit the product only matters as "too many".
        if (!tooMany) {
            // count is at most 4,000,000 before this and a dimension is below 2^32, so the product
            // stays below 2^54 and cannot overflow.
            count *= dims[k];
            if (count > kMaxElements) tooMany = true;
        }
    }
    if (tooMany) return {ShapeCount::Status::TooMany, 0};
    result.elementCount = count;
    return result;
}

std::string_view clipToTextValue(std::string_view text) {
    return cp932::cutToFit(text, kMaxTextLength);
}

namespace {

void setShape(VariableRecord& record, ValueKind kind, std::uint8_t dimCount, const Dimensions& dims,
              std::int64_t elementCount) {
    record.kind = kind;
    record.dimCount = dimCount;
    // Cleared first so entries beyond dimCount are zero even when the record had more dimensions
    // before.
    record.dims = {};
    for (std::size_t k = 0; k < dimCount && k < kMaxDimensions; ++k) record.dims[k] = dims[k];
    record.elementCount = elementCount;
}

}  // namespace

void fillInteger(VariableRecord& record, std::uint8_t dimCount, const Dimensions& dims,
                 std::int64_t elementCount, std::int64_t value) {
    record.integers.assign(static_cast<std::size_t>(elementCount), value);
    record.doubles = {};
    record.texts = {};
    setShape(record, ValueKind::Integer, dimCount, dims, elementCount);
}

void fillDouble(VariableRecord& record, std::uint8_t dimCount, const Dimensions& dims,
                std::int64_t elementCount, double value) {
    record.doubles.assign(static_cast<std::size_t>(elementCount), value);
    record.integers = {};
    record.texts = {};
    setShape(record, ValueKind::Double, dimCount, dims, elementCount);
}

void fillText(VariableRecord& record, std::uint8_t dimCount, const Dimensions& dims,
              std::int64_t elementCount, std::string_view value) {
    // Cutting at the first NUL keeps the rule that no stored text holds a NUL byte.
    record.texts.assign(static_cast<std::size_t>(elementCount), std::string(untilNul(value)));
    record.integers = {};
    record.doubles = {};
    setShape(record, ValueKind::Text, dimCount, dims, elementCount);
}

void resizeElements(VariableRecord& record, std::int64_t newCount) {
    auto count = static_cast<std::size_t>(newCount);
    switch (record.kind) {
        case ValueKind::Integer:
            record.integers.resize(count, 0);
            break;
        case ValueKind::Double:
            record.doubles.resize(count, 0.0);
            break;
        case ValueKind::Text:
            record.texts.resize(count);
            break;
        case ValueKind::Undefined:
            break;
    }
    // Only the first size changes, since the record is required to have one dimension.
    record.dims[0] = static_cast<std::uint32_t>(newCount);
    record.elementCount = newCount;
}

}  // namespace qalen
