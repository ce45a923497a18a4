#include "base/error_texts.hpp"

#include <string_view>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/error_text_file.hpp"

namespace qalen {
namespace {

constexpr std::string_view kFallbackUtf8 =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";
constexpr std::string_view kLocationHeaderUtf8 = "[対象ファイル]\n%s\n\n[場所]\n%d 行目\n\n[内容]\n\n";

// Every built-in text is plain CP932-encodable Japanese; a character that were not would show as '?'.
std::string toEngineText(std::string_view utf8) {
    return cp932::fromUtf8(utf8, '?').value_or("?");
}

}  // namespace

std::optional<ErrorTextTable> ErrorTextTable::parse(ByteSpan image) {
    FileReading<ErrorTextFile> reading = readErrorTextFile(image, kMaxRecords);
    if (!reading.complete) return std::nullopt;
    ErrorTextTable table;
    table.records_ = std::move(reading.file.texts);
    return table;
}

const std::string* ErrorTextTable::find(int code) const {
    for (const auto& [recordCode, text] : records_)
        if (recordCode == static_cast<std::uint32_t>(code)) return &text;
    return nullptr;
}

BuiltInErrorTexts::BuiltInErrorTexts()
    : fallback_(toEngineText(kFallbackUtf8)), locationHeader_(toEngineText(kLocationHeaderUtf8)) {
    for (const ErrorCodeEntry& entry : errorCatalogue()) {
        if (entry.source == ErrorTextSource::BuiltIn)
            texts_.emplace_back(entry.code, toEngineText(entry.text));
        else if (entry.source == ErrorTextSource::LibraryNotices)
            texts_.emplace_back(entry.code, toEngineText(libraryNoticesUtf8()));
    }
}

const std::string* BuiltInErrorTexts::find(int code) const {
    for (const auto& [builtInCode, text] : texts_)
        if (builtInCode == code) return &text;
    return nullptr;
}

}  // namespace qalen
