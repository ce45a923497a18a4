// The texts start-up shows, exactly as the engine shows them (written here in UTF-8, shown in CP932).
#pragma once

#include <string>
#include <string_view>

#include "base/show_message.hpp"

namespace qalen {

namespace startup_text {
inline constexpr std::string_view kSizeResourceMissing = "FS";
inline constexpr std::string_view kBinResourceMissing = "IDR miss.";
inline constexpr std::string_view kInfoCaption = "情報";
inline constexpr std::string_view kScreenSaverInfo = "スクリーンセーバー\n\nVersion 1.00";
inline constexpr std::string_view kErrorCaption = "エラー";
inline constexpr std::string_view kSystemTooOld = "Windows95/NT3.5/NT4 では起動できません。";
inline constexpr std::string_view kSettingsProgram = "エンジン設定.exe";
inline constexpr std::string_view kWindowCaption = "Error No.0001";
inline constexpr std::string_view kWindowFailed = "ウィンドウが生成できませんでした。";
inline constexpr std::string_view kGpuFallback = "GPU描画が出来ませんでした。CPU描画に移行します。";
inline constexpr std::string_view kCompilerNotStarted = "QA-LENコンパイラを起動できませんでした。";
}  // namespace startup_text

}  // namespace qalen
