// The plain message boxes of the save and load commands (UTF-8 here; shown as CP932), each of which also ends
// the command.
#pragma once

#include <string_view>

namespace qalen::save::message {

inline constexpr std::string_view kCompressionError = "圧縮エラー.";
inline constexpr std::string_view kOutOfMemory = "メモリ不足です.";
inline constexpr std::string_view kInvalidDno = "( DNO = %d ) 不正なDNO番号を検出しました。";
inline constexpr std::string_view kLoadError = "Load Error.";
inline constexpr std::string_view kLoadOutOfMemory = "[Load]メモリ不足エラーです。";
inline constexpr std::string_view kRowLoadOutOfMemory = "[Load]メモリ不足エラーです。VAL_ID=%d :%u, %u";
inline constexpr std::string_view kUncompressError = "Uncompress Error.";
inline constexpr std::string_view kSnappyUncompressError = "Snp Uncompress Error.";
inline constexpr std::string_view kInvalidSaveFile =
    "※不正セーブファイルの可能性※\r\n\r\n[%s]"
    "\r\n\r\nこのままこのセーブファイルを読み込むと、予期せぬ動作をおこなう恐れ"
    "があります。\r\n読み込みを強制的に中断します。";

}  // namespace qalen::save::message
