#include "base/error_texts.hpp"

#include <string_view>

#include "base/cp932.hpp"

namespace qalen {
namespace {

struct BuiltInText {
    int code;
    std::string_view utf8;
};

constexpr BuiltInText kBuiltInTexts[] = {
    {100010, "メモリ不足です。"},
    {104010, "[%s]ファイルを\n読み込めませんでした。"},
    {104030, "メモリ不足のため[%s]ファイルを\n読み込めませんでした。"},
    {104060, "[%s]ファイルが\n存在しません。"},
    {104100, "パックファイル中に破損ファイルが見つかりました。\n\nPacFile = %s\nFile = %s"},
    {104110, "フォルダの数が多すぎます。"},
    {104111, "フォルダの階層が深すぎます。"},
    {104120, "パックファイル仕様が現在の仕様と一致しません。\n\n[%s]"},
    {104130, "パックファイルを同時に扱えるのは %d 個までです。"},
    {104140, "パックファイル内に含まれるファイルが、合計 %d 個を超えました。"},
    {104150, "パックファイル内のファイル\n[%s]が\n重複しています。"},
    {106010, "メモリ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {900040, "[内部エラー]\n\nバッファ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {901040, "[内部エラー]\n\nパックファイル[%s]が\nオープンできませんでした。"},
};

constexpr std::string_view kFallbackUtf8 =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";
constexpr std::string_view kLocationHeaderUtf8 = "[対象ファイル]\n%s\n\n[場所]\n%d 行目\n\n[内容]\n\n";

// Every built-in text is plain CP932-encodable Japanese; a character that were not would show as '?'.
std::string toEngineText(std::string_view utf8) {
    return cp932::fromUtf8(utf8, '?').value_or("?");
}

}  // namespace

std::optional<ErrorTextTable> ErrorTextTable::parse(ByteSpan image) {
    ByteReader reader(image);
    std::uint32_t count = 0;
    if (!reader.skip(8) || !reader.u32(count) || !reader.skip(4)) return std::nullopt;
    ErrorTextTable table;
    std::size_t wanted = count < kMaxRecords ? count : kMaxRecords;
    for (std::size_t i = 0; i < wanted; ++i) {
        std::uint32_t code = 0;
        std::string text;
        if (!reader.u32(code) || !reader.cstring(text)) return std::nullopt;
        table.records_.emplace_back(code, std::move(text));
    }
    return table;
}

const std::string* ErrorTextTable::find(int code) const {
    for (const auto& [recordCode, text] : records_)
        if (recordCode == static_cast<std::uint32_t>(code)) return &text;
    return nullptr;
}

BuiltInErrorTexts::BuiltInErrorTexts()
    : fallback_(toEngineText(kFallbackUtf8)), locationHeader_(toEngineText(kLocationHeaderUtf8)) {
    texts_.emplace_back(kLibraryNoticeCode, toEngineText(libraryNoticesUtf8()));
    for (const BuiltInText& text : kBuiltInTexts) texts_.emplace_back(text.code, toEngineText(text.utf8));
}

const std::string* BuiltInErrorTexts::find(int code) const {
    for (const auto& [builtInCode, text] : texts_)
        if (builtInCode == code) return &text;
    return nullptr;
}

}  // namespace qalen
