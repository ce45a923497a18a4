// The array rules of the variable utility and information commands: resizing, inserting and deleting
// elements of a one-dimensional array, and searching the elements of the first dimension.
//
// Element operations work on the storage of the array's kind (integers, doubles or texts); an emptied element
// is 0, 0.0 or the empty text. Indexes that name no element give defined results, never an access outside
// the array.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qalen::commands {

// The message boxes of the array steps (plain system-modal boxes: no error number, the engine keeps running).
inline constexpr std::string_view kResizeNotOneDimensional =
    "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。";
inline constexpr std::string_view kResizeInvalidSize = "変更後の配列サイズが不正です。";
inline constexpr std::string_view kInsertNotOneDimensional =
    "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。";
inline constexpr std::string_view kDeleteNotOneDimensional =
    "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。";

// Inserts an empty element at `index`: elements index .. size-2 move up by one and the last one is dropped.
// An index at or past the last element only empties the last element; a negative index changes nothing.
template <class T>
void insertElement(std::span<T> elements, std::int64_t index) {
    if (index < 0 || elements.empty()) return;
    auto size = static_cast<std::int64_t>(elements.size());
    if (index >= size - 1) {
        elements.back() = T{};
        return;
    }
    // Rotating moves the elements (texts keep their buffers) and brings the dropped last one to `index`.
    std::rotate(elements.begin() + index, elements.end() - 1, elements.end());
    elements[static_cast<std::size_t>(index)] = T{};
}

// Deletes the element at `index`: elements index+1 .. size-1 move down by one and the last one is emptied.
// An index at or past the last element only empties the last element; a negative index changes nothing.
template <class T>
void deleteElement(std::span<T> elements, std::int64_t index) {
    if (index < 0 || elements.empty()) return;
    auto size = static_cast<std::int64_t>(elements.size());
    if (index < size - 1) std::rotate(elements.begin() + index, elements.begin() + index + 1, elements.end());
    elements.back() = T{};
}

// The first index i in start .. limit-1 whose element equals `value`, or -1. `limit` is the size of the first
// dimension (bounded by the elements there are); a negative start searches from the first element.
template <class T, class V>
std::int64_t findFirstEqual(std::span<const T> elements, std::int64_t limit, std::int64_t start,
                            const V& value) {
    limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(elements.size()));
    for (std::int64_t i = std::max<std::int64_t>(start, 0); i < limit; ++i) {
        if (elements[static_cast<std::size_t>(i)] == value) return i;
    }
    return -1;
}

// The index of the smallest text (unsigned byte order; the earliest of equal texts) among the elements start
// through end, each bounded to the elements there are; -1 when that range is empty.
std::int64_t findSmallestText(std::span<const std::string> texts, std::int64_t start, std::int64_t end);

}  // namespace qalen::commands
