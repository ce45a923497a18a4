/*
 * Encodes a VariableRecord as a payload and decodes one back. The layout is a u32 value kind, a
 * u32 dimension count, that many u32 dimensions, a u32 data length, then the data. Numbers take 8
 * bytes each, and texts a u32 length followed by their bytes. encodeElement writes a single
 * element in the same shape with zero dimensions, and decoding checks each field against the bytes
 * left before it uses it.
 */
#include "save/variable_payload.hpp"

#include <bit>
#include <cstring>

namespace qalen::save {

namespace {

// The data length of one element of a text or number.
std::uint64_t textDataLength(const std::string& text) {
    // The text "abc" gives 7: a 4-byte length and 3 bytes.
    return 4 + std::uint64_t{text.size()};
}

// Numbers are stored as 8 little-endian bytes each: on a little-endian host that is their memory image.
template <class Number>
void copyNumbersOut(ByteWriter& out, const std::vector<Number>& values, std::int64_t first,
                    std::int64_t count) {
    Bytes& buffer = out.buffer();
    const std::size_t at = buffer.size();
    buffer.resize(at + 8 * static_cast<std::size_t>(count));
    // This copies count elements starting at index first, with no per-value conversion.
    std::memcpy(buffer.data() + at, values.data() + first, 8 * static_cast<std::size_t>(count));
}

template <class Number>
void copyNumbersIn(ByteSpan data, std::vector<Number>& values) {
    // The caller has checked that the size is a multiple of 8.
    values.resize(data.size() / 8);
    if (!values.empty()) std::memcpy(values.data(), data.data(), data.size());
}

void writeNumbers(ByteWriter& out, const VariableRecord& v, std::int64_t first, std::int64_t count) {
    // The endianness test is made at compile time; a big-endian host writes each value through
    // ByteWriter instead.
    if constexpr (std::endian::native == std::endian::little) {
        if (v.kind == ValueKind::Integer)
            copyNumbersOut(out, v.integers, first, count);
        else
            copyNumbersOut(out, v.doubles, first, count);
        return;
    }
    for (std::int64_t i = first; i < first + count; ++i) {
        if (v.kind == ValueKind::Integer)
            out.i64(v.integers[static_cast<std::size_t>(i)]);
        else
            out.f64(v.doubles[static_cast<std::size_t>(i)]);
    }
}

}  // namespace

PayloadFault encodeVariable(const VariableRecord& v, Bytes& out) {
    if (v.kind == ValueKind::Undefined) return PayloadFault::Damaged;
    std::uint64_t dataLength = 0;
    if (v.kind == ValueKind::Text) {
        for (const std::string& t : v.texts) {
            if (t.size() > kMaxLoadedText) return PayloadFault::TooLarge;
            dataLength += textDataLength(t);
        }
    } else {
        // Numbers take 8 bytes each: 10 elements give 80 bytes.
        dataLength = 8 * static_cast<std::uint64_t>(v.elementCount);
    }
    if (dataLength > kMaxPayloadData) return PayloadFault::TooLarge;
    ByteWriter w;
    w.buffer().reserve(16 + 4 * v.dimCount + dataLength);
    w.u32(static_cast<std::uint32_t>(v.kind)).u32(v.dimCount);
    for (std::uint8_t d = 0; d < v.dimCount; ++d) w.u32(v.dims[d]);
    w.u32(static_cast<std::uint32_t>(dataLength));
    if (v.kind == ValueKind::Text) {
        for (const std::string& t : v.texts) w.u32(static_cast<std::uint32_t>(t.size())).text(t);
    } else {
        writeNumbers(w, v, 0, v.elementCount);
    }
    out = w.take();
    return PayloadFault::None;
}

PayloadFault encodeElement(const VariableRecord& v, std::int64_t element, Bytes& out) {
    if (v.kind == ValueKind::Undefined || !v.validElement(element)) return PayloadFault::Damaged;
    ByteWriter w;
    // The element form has 0 dimensions.
    w.u32(static_cast<std::uint32_t>(v.kind)).u32(0);
    if (v.kind == ValueKind::Text) {
        const std::string& t = v.texts[static_cast<std::size_t>(element)];
        if (t.size() > kMaxLoadedText) return PayloadFault::TooLarge;
        w.u32(static_cast<std::uint32_t>(textDataLength(t)))
            .u32(static_cast<std::uint32_t>(t.size()))
            .text(t);
    } else {
        w.u32(8);
        writeNumbers(w, v, element, 1);
    }
    out = w.take();
    return PayloadFault::None;
}

PayloadFault decodeVariable(ByteSpan payload, DecodedVariable& out) {
    ByteReader in(payload);
    if (!in.u32(out.valueKind) || !in.u32(out.dimCount)) return PayloadFault::Damaged;
    // Only kinds 1 to 3 are accepted.
    if (out.valueKind < 1 || out.valueKind > 3 || out.dimCount > kMaxDimensions) return PayloadFault::Damaged;
    for (std::uint32_t d = 0; d < out.dimCount; ++d)
        if (!in.u32(out.dims[d])) return PayloadFault::Damaged;
    std::uint32_t dataLength = 0;
    if (!in.u32(dataLength)) return PayloadFault::Damaged;
    if (dataLength > kMaxPayloadData) return PayloadFault::TooLarge;
    std::optional<ByteSpan> data = in.bytes(dataLength);
    if (!data) return PayloadFault::Damaged;
    const auto kind = static_cast<ValueKind>(out.valueKind);
    if (kind != ValueKind::Text) {
        // Number data must hold whole 8-byte values.
        if (dataLength % 8 != 0) return PayloadFault::Damaged;
        if constexpr (std::endian::native == std::endian::little) {
            if (kind == ValueKind::Integer)
                copyNumbersIn(*data, out.integers);
            else
                copyNumbersIn(*data, out.doubles);
            return PayloadFault::None;
        }
        ByteReader values(*data);
        const std::size_t count = dataLength / 8;
        if (kind == ValueKind::Integer) {
            out.integers.resize(count);
            for (std::int64_t& value : out.integers) values.i64(value);
        } else {
            out.doubles.resize(count);
            for (double& value : out.doubles) values.f64(value);
        }
        return PayloadFault::None;
    }
    ByteReader texts(*data);
    while (!texts.atEnd()) {
        std::uint32_t length = 0;
        if (!texts.u32(length)) return PayloadFault::Damaged;
        // An over-long text ends decoding with textTooLong set and no fault; the texts read so far
        // stay in out.
        if (length > kMaxLoadedText) {
            out.textTooLong = true;
            return PayloadFault::None;
        }
        std::string& text = out.texts.emplace_back();
        // This fails when fewer than length bytes remain.
        if (!texts.text(text, length)) return PayloadFault::Damaged;
    }
    return PayloadFault::None;
}

}  // namespace qalen::save
