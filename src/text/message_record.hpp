// The message record: the one engine-wide record through which a speaking script hands a line of text to the
// script that shows it. It holds the text and one code per character ("1" one byte, "2" two bytes, "E" after
// the last once the message is closed), the complete flag, and the copy of font slot 0's settings that the
// font query reads.
//
// A closed message stays readable until the speaking thread runs again, which empties it; appending to a
// closed message before that is allowed and grows the text after the "E".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qalen::text {

// Slot 0's settings as the font query sees them (the font settings command keeps them in step).
struct FontMirror {
    std::int64_t size = 20;
    std::int64_t cellHeight = 20;
    std::int64_t colour1 = 0xFFFFFF;
    std::int64_t colour2 = -1;
    std::uint8_t gradient = 1;
    std::uint8_t orientation = 0;
    std::uint8_t bold = 0;
    std::uint8_t blend = 0;
    std::uint8_t antialias = 1;
};

enum class AppendResult {
    Appended,
    TooLong,       // the text would not fit (error 102000)
    ValueTooLong,  // a value of more than 1024 bytes (error 102030)
};

class MessageRecord {
  public:
    static constexpr std::size_t kBufferBytes = 8192;
    static constexpr std::size_t kMaxValueBytes = 1024;

    MessageRecord() { empty(); }

    FontMirror mirror;

    // Appends compiled text (command 108): the bytes up to the first NUL of `raw`. Refused when the text and
    // its terminator would reach 8191 bytes or more.
    AppendResult append_text(std::string_view raw);
    // Appends a value written as text (command 112): double-byte characters as they are, every other byte
    // outside 32..126 as a space. Refused when the text would grow beyond 8189 bytes, then when the value is
    // longer than 1024 bytes.
    AppendResult append_value(std::string_view value);
    // Closes the message (command 81): complete, and "E" after the last code while the codes have room.
    void close();
    // Empties a closed message; an open one is left as it is.
    void empty();
    // Empties the message whether or not it was closed, without announcing it (the read-file command's
    // argument 2).
    void discard() {
        complete_ = true;
        empty();
    }

    bool complete() const { return complete_; }
    std::string_view text() const { return {text_.data(), textLength_}; }
    std::string_view codes() const { return {codes_.data(), codeCount_}; }
    std::size_t text_length() const { return textLength_; }
    std::size_t code_count() const { return codeCount_; }

    // The two buffers as scripts read them (system variables 122 and 123): up to the first NUL.
    std::string_view text_as_read() const;
    std::string_view codes_as_read() const;
    // What scripts write into them: the buffer holds the value (cut to fit, on a character boundary for the
    // text) and its length counts from there on.
    void write_text(std::string_view value);
    void write_codes(std::string_view value);

    // Called with each message once when it is closed: its text without codes (CP932).
    void set_completed_listener(std::function<void(std::string_view)> listener) {
        completed_ = std::move(listener);
    }

  private:
    void append_codes(std::string_view appended);

    bool complete_ = true;  // so the first emptying clears the buffers
    bool announced_ = false;
    std::array<char, kBufferBytes> text_{};
    std::array<char, kBufferBytes> codes_{};
    std::size_t textLength_ = 0;
    std::size_t codeCount_ = 0;
    std::function<void(std::string_view)> completed_;
};

}  // namespace qalen::text
