/*
 * The message record keeps text and codes in two fixed 8192-byte buffers, each NUL-terminated with
 * a separate length. Appends advance both, close marks the message and announces it once, and
 * empty resets everything only after a close. Script writes replace a single buffer and set its
 * length, leaving the other untouched.
 */
#include "text/message_record.hpp"

#include <algorithm>
#include <cstring>

#include "base/cp932.hpp"

namespace qalen::text {

namespace {

std::string_view up_to_nul(const std::array<char, MessageRecord::kBufferBytes>& buffer) {
    return {buffer.data(), strnlen(buffer.data(), buffer.size())};
}

}  // namespace

void MessageRecord::append_codes(std::string_view appended) {
    for (std::size_t pos = 0; pos < appended.size(); pos += cp932::charLength(appended, pos)) {
        // One byte is always kept for the terminating NUL. Once the codes buffer is full, further
        // characters get no code while their text is still stored.
        if (codeCount_ + 1 >= kBufferBytes) break;
        codes_[codeCount_++] = cp932::charLength(appended, pos) == 2 ? '2' : '1';
    }
    codes_[codeCount_] = '\0';
}

AppendResult MessageRecord::append_text(std::string_view raw) {
    // Compiled text carries its terminating NUL; only the bytes before it are text.
    raw = raw.substr(0, std::min(raw.size(), strnlen(raw.data(), raw.size())));
    // For example, with 8000 bytes held, 189 more are accepted (length 8189, NUL at 8189) but 190
    // are refused.
    if (textLength_ + raw.size() >= kBufferBytes - 2) return AppendResult::TooLong;
    std::memcpy(text_.data() + textLength_, raw.data(), raw.size());
    textLength_ += raw.size();
    text_[textLength_] = '\0';
    append_codes(raw);
    return AppendResult::Appended;
}

AppendResult MessageRecord::append_value(std::string_view value) {
    // The overall length is checked before the value's own limit, so a value that fails both
    // reports TooLong.
    if (value.size() + textLength_ > kBufferBytes - 3) return AppendResult::TooLong;
    if (value.size() > kMaxValueBytes) return AppendResult::ValueTooLong;
    for (std::size_t pos = 0; pos < value.size();) {
        const std::size_t length = cp932::charLength(value, pos);
        if (length == 2) {
            text_[textLength_++] = value[pos];
            text_[textLength_++] = value[pos + 1];
        } else {
            const auto byte = static_cast<std::uint8_t>(value[pos]);
            // For example, a tab or byte 0x80 in a single-byte position becomes a space, so the
            // value cannot insert control bytes into the text.
            text_[textLength_++] = byte < 32 || byte > 126 ? ' ' : value[pos];
        }
        if (codeCount_ + 1 < kBufferBytes) codes_[codeCount_++] = length == 2 ? '2' : '1';
        pos += length;
    }
    text_[textLength_] = '\0';
    codes_[codeCount_] = '\0';
    return AppendResult::Appended;
}

void MessageRecord::close() {
    complete_ = true;
    // The "E" is not terminated again: the zero filling keeps the codes terminated, and one byte stays free
    // for that, however many times a message is closed.
    if (codeCount_ + 1 < kBufferBytes) codes_[codeCount_++] = 'E';
    // announced_ limits the listener to one call per message even if it is closed again; only
    // empty resets it.
    if (!announced_ && completed_) completed_(text_as_read());
    announced_ = true;
}

void MessageRecord::empty() {
    // An open message keeps its text, so the emptying done when the speaking thread resumes cannot
    // discard a message still being built.
    if (!complete_) return;
    complete_ = false;
    announced_ = false;
    textLength_ = 0;
    codeCount_ = 0;
    text_.fill('\0');
    codes_.fill('\0');
}

std::string_view MessageRecord::text_as_read() const {
    return up_to_nul(text_);
}
std::string_view MessageRecord::codes_as_read() const {
    return up_to_nul(codes_);
}

void MessageRecord::write_text(std::string_view value) {
    // The text is cut on a character boundary to leave room for the NUL. The codes buffer is not
    // adjusted, so the two can disagree after a script write.
    value = cp932::cutToFit(value, kBufferBytes - 2);
    text_.fill('\0');
    std::memcpy(text_.data(), value.data(), value.size());
    textLength_ = value.size();
}

void MessageRecord::write_codes(std::string_view value) {
    value = value.substr(0, std::min(value.size(), kBufferBytes - 2));
    codes_.fill('\0');
    std::memcpy(codes_.data(), value.data(), value.size());
    codeCount_ = value.size();
}

}  // namespace qalen::text
