// Where the text of a numbered error comes from: texts built into the engine, the game's table in
// qvbin\qve.qbn, and a fallback for codes found in neither. All texts are CP932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_reader.hpp"

namespace qalen {

// The game's error texts. The file: tag, version, u32 count, 4 reserved bytes, then count records of a u32
// code and a NUL-terminated text.
class ErrorTextTable {
  public:
    static constexpr std::size_t kMaxRecords = 256;  // the room the engine keeps; later records are not read

    // Nullopt when the file is damaged: shorter than its 16-byte header, or a record (of the first 256) that
    // runs past the end of the file.
    static std::optional<ErrorTextTable> parse(ByteSpan image);

    // The text of the first record with this code, or null.
    const std::string* find(int code) const;
    std::size_t size() const { return records_.size(); }

  private:
    std::vector<std::pair<std::uint32_t, std::string>> records_;
};

// The texts the engine carries itself (the built-in entries of the error catalogue), converted once from
// their UTF-8 source into CP932.
class BuiltInErrorTexts {
  public:
    BuiltInErrorTexts();

    // A built-in text for the code (built-in texts take precedence over the game's table), or null.
    const std::string* find(int code) const;
    // For a code that is neither built in nor in the table.
    const std::string& fallback() const { return fallback_; }
    // Put before the text when a script was running: formatted with the source file name and the line.
    const std::string& locationHeader() const { return locationHeader_; }

  private:
    std::vector<std::pair<int, std::string>> texts_;
    std::string fallback_;
    std::string locationHeader_;
};

// The notices of the libraries the engine uses, headed "■ライセンスについて" (UTF-8; the text of code
// 100000).
std::string libraryNoticesUtf8();

}  // namespace qalen
