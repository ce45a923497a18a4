#include "graphics/gif_lzw.hpp"

#include <algorithm>
#include <array>

namespace qalen::graphics {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// Reads codes of a changing width, least significant bit first.
class CodeReader {
  public:
    explicit CodeReader(ByteSpan data) : data_(data) {}
    // The next code of `bits` bits, or -1 when the data has ended.
    int next(int bits) {
        while (held_ < bits) {
            if (position_ == data_.size()) return -1;
            buffer_ |= std::uint32_t{data_[position_++]} << held_;
            held_ += 8;
        }
        const int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        held_ -= bits;
        return code;
    }

  private:
    ByteSpan data_;
    std::size_t position_ = 0;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
};

}  // namespace

LzwOutcome decode_gif_lzw(ByteSpan data, int minCodeSize, std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (minCodeSize < 2 || minCodeSize > 8) return LzwOutcome::InvalidCode;
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;

    // Each entry is its prefix entry plus one last index; its first index and length make writing it in place
    // possible without a stack.
    std::array<std::uint16_t, kTableSize> prefix{};
    std::array<std::uint8_t, kTableSize> last{};
    std::array<std::uint8_t, kTableSize> first{};
    std::array<std::uint16_t, kTableSize> length{};
    for (int i = 0; i < clearCode; ++i) {
        last[i] = first[i] = static_cast<std::uint8_t>(i);
        length[i] = 1;
    }

    CodeReader codes(data);
    int codeBits = minCodeSize + 1;
    int nextEntry = clearCode + 2;
    int previous = -1;
    std::size_t written = 0;
    while (written < out.size()) {
        const int code = codes.next(codeBits);
        if (code < 0) return LzwOutcome::DataEnded;
        if (code == clearCode) {
            codeBits = minCodeSize + 1;
            nextEntry = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode) return LzwOutcome::Complete;
        if (previous < 0) {
            if (code >= clearCode) return LzwOutcome::InvalidCode;
            out[written++] = static_cast<std::uint8_t>(code);
            previous = code;
            continue;
        }
        if (code > nextEntry || (code == nextEntry && nextEntry >= kTableSize))
            return LzwOutcome::InvalidCode;
        // A code not yet in the table (the "KwKwK" case) is the previous string plus its own first index.
        const bool pending = code == nextEntry;
        const std::uint8_t head = pending ? first[previous] : first[code];
        if (nextEntry < kTableSize) {
            prefix[nextEntry] = static_cast<std::uint16_t>(previous);
            last[nextEntry] = head;
            first[nextEntry] = first[previous];
            length[nextEntry] = static_cast<std::uint16_t>(length[previous] + 1);
            ++nextEntry;
            if (nextEntry == (1 << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
        }
        // Write the string back to front, dropping what falls past the end of the picture.
        const std::size_t size = length[code];
        std::size_t position = written + size;
        int entry = code;
        while (position > written) {
            --position;
            if (position < out.size()) out[position] = last[entry];
            entry = prefix[entry];
        }
        written = std::min(written + size, out.size());
        previous = code;
    }
    return LzwOutcome::Complete;
}

}  // namespace qalen::graphics
