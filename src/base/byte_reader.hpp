// Bounded little-endian reading and writing of binary data.
//
// Every size, count and offset in the engine's files comes from outside and may lie. ByteReader never reads
// past its end: each read checks the bytes left and reports failure explicitly, and a failed read leaves the
// position unchanged. Callers test the result (or `ok()` after a run of reads) before using the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qalen {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(ByteSpan data) : data_(data) {}
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data, size) {}

    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }
    // False once any read or seek has failed; lets a parser check a run of reads once.
    bool ok() const { return ok_; }
    ByteSpan data() const { return data_; }

    bool seek(std::size_t pos) {
        if (pos > data_.size()) return fail();
        pos_ = pos;
        return true;
    }
    bool skip(std::size_t count) {
        if (count > remaining()) return fail();
        pos_ += count;
        return true;
    }
    bool has(std::size_t count) const { return count <= remaining(); }

    bool u8(std::uint8_t& out) { return readLe(out); }
    bool u16(std::uint16_t& out) { return readLe(out); }
    bool u32(std::uint32_t& out) { return readLe(out); }
    bool u64(std::uint64_t& out) { return readLe(out); }
    bool i8(std::int8_t& out) { return readLe(out); }
    bool i16(std::int16_t& out) { return readLe(out); }
    bool i32(std::int32_t& out) { return readLe(out); }
    bool i64(std::int64_t& out) { return readLe(out); }
    bool f64(double& out) {
        std::uint64_t bits;
        if (!readLe(bits)) return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

    std::optional<std::uint8_t> u8() { return readOpt<std::uint8_t>(); }
    std::optional<std::uint16_t> u16() { return readOpt<std::uint16_t>(); }
    std::optional<std::uint32_t> u32() { return readOpt<std::uint32_t>(); }
    std::optional<std::int32_t> i32() { return readOpt<std::int32_t>(); }
    std::optional<std::int64_t> i64() { return readOpt<std::int64_t>(); }

    // A view of the next `count` bytes, advancing past them; empty optional when fewer are left.
    std::optional<ByteSpan> bytes(std::size_t count) {
        if (count > remaining()) {
            fail();
            return std::nullopt;
        }
        ByteSpan view = data_.subspan(pos_, count);
        pos_ += count;
        return view;
    }
    bool bytes(void* out, std::size_t count) {
        if (count > remaining()) return fail();
        if (count) std::memcpy(out, data_.data() + pos_, count);
        pos_ += count;
        return true;
    }
    // A text of exactly `count` bytes (may hold NULs).
    bool text(std::string& out, std::size_t count) {
        if (count > remaining()) return fail();
        out.assign(reinterpret_cast<const char*>(data_.data() + pos_), count);
        pos_ += count;
        return true;
    }
    // A NUL-terminated text; the terminator is consumed. Fails when no NUL is left in the data.
    bool cstring(std::string& out) {
        const void* nul = remaining() ? std::memchr(data_.data() + pos_, 0, remaining()) : nullptr;
        if (!nul) return fail();
        std::size_t len = static_cast<const std::uint8_t*>(nul) - (data_.data() + pos_);
        out.assign(reinterpret_cast<const char*>(data_.data() + pos_), len);
        pos_ += len + 1;
        return true;
    }

  private:
    bool fail() {
        ok_ = false;
        return false;
    }
    template <class T>
    bool readLe(T& out) {
        if (sizeof(T) > remaining()) return fail();
        std::make_unsigned_t<T> v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::make_unsigned_t<T>>(static_cast<std::make_unsigned_t<T>>(data_[pos_ + i])
                                                      << (8 * i));
        out = static_cast<T>(v);
        pos_ += sizeof(T);
        return true;
    }
    template <class T>
    std::optional<T> readOpt() {
        T v;
        if (!readLe(v)) return std::nullopt;
        return v;
    }

    ByteSpan data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Little-endian writer into a growing buffer; the counterpart used by tools and tests to make files.
class ByteWriter {
  public:
    Bytes& buffer() { return buf_; }
    const Bytes& buffer() const { return buf_; }
    Bytes take() { return std::move(buf_); }
    std::size_t size() const { return buf_.size(); }

    ByteWriter& u8(std::uint8_t v) { return le(v); }
    ByteWriter& u16(std::uint16_t v) { return le(v); }
    ByteWriter& u32(std::uint32_t v) { return le(v); }
    ByteWriter& u64(std::uint64_t v) { return le(v); }
    ByteWriter& i8(std::int8_t v) { return le(v); }
    ByteWriter& i16(std::int16_t v) { return le(v); }
    ByteWriter& i32(std::int32_t v) { return le(v); }
    ByteWriter& i64(std::int64_t v) { return le(v); }
    ByteWriter& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return le(bits);
    }
    ByteWriter& bytes(ByteSpan data) {
        buf_.insert(buf_.end(), data.begin(), data.end());
        return *this;
    }
    ByteWriter& bytes(const void* data, std::size_t count) {
        auto* p = static_cast<const std::uint8_t*>(data);
        buf_.insert(buf_.end(), p, p + count);
        return *this;
    }
    ByteWriter& text(std::string_view s) { return bytes(s.data(), s.size()); }
    ByteWriter& cstring(std::string_view s) { return text(s).u8(0); }
    ByteWriter& zeros(std::size_t count) {
        buf_.insert(buf_.end(), count, 0);
        return *this;
    }
    // Overwrites a 32-bit value written earlier (lengths and offsets known only later).
    void patchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) buf_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
    }

  private:
    template <class T>
    ByteWriter& le(T v) {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) buf_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    Bytes buf_;
};

// Sizes read from files are checked against this cap (and against the bytes really present) before anything
// is allocated, so a lying header is an error and never a multi-gigabyte allocation.
inline constexpr std::size_t kMaxAllocation = std::size_t{1} << 30;
inline bool allocationFits(std::uint64_t count, std::uint64_t elementSize,
                           std::uint64_t cap = kMaxAllocation) {
    return elementSize == 0 || count <= cap / elementSize;
}

}  // namespace qalen
