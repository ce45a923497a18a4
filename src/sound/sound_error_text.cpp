/*
 * Maps an internal sound error code to the text of the sound thread's error box. A table of rows,
 * each listing the codes that share one body text, is scanned for the code. The result is a number
 * line with the code's magnitude followed by that body, or the internal-error body when no row
 * lists the code. The chained-Ogg code alone gets its own text with no number line.
 */
#include "sound/sound_error_text.hpp"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace qalen::sound {

namespace {

// One row of the table: every code in `codes` shows `text`.
struct ErrorTextRow {
    std::initializer_list<int> codes;
    std::string_view text;
};

// The text below the number line; every row but the chained-Ogg one shows the number first.
const ErrorTextRow kErrorTexts[] = {
    {{-1, -310, -330, -410, -430, -1010}, "サウンドバッファがありませんでした。"},
    {{-110, -120, -440}, "サウンド再生エラーです。"},
    {{-320, -340, -420}, "サウンド再生位置取得エラーです。"},
    {{-1020}, "ファイルが開けませんでした。"},
    {{-1030}, "oggファイルとして正しく認識できませんでした。"},
    {{-1040}, "シークできないoggファイルでした。"},
    {{-1050}, "oggファイルの詳細を取得できませんでした。"},
    {{-1060, -1080}, "DirectSoundバッファエラーです。"},
    {{-1070, -1090}, "DirectSoundバッファが確保できませんでした。"},
    {{-1120}, "DirectSoundバッファ作成エラーです。"},
    {{-2010, -3010}, "oggファイルを正しく開けませんでした。"},
    {{-2020, -3020}, "oggファイルをシークできませんでした。"},
    {{-3030}, "サウンドバッファに書き込みできませんでした。"},
    {{-3040}, "サウンドバッファをロックできませんでした。"},
    {{-3050}, "サウンドバッファをアンロックできませんでした。"},
    {{-90001, -90002}, "oggデコードエラーです。"},
};

// The body for any code that no row lists.
constexpr std::string_view kInternalError =
    "サウンド関係で内部エラーが発生しました。処理を停止します。\n\nこのエラーが発生した場合、宜しければエラー"
    "番号と一緒に\n"
    "システム制作者までご報告いただけますと非常に助かります。";

// The same value as SoundError::OggChained.
constexpr int kChainedOgg = -1045;

}  // namespace

std::string soundErrorText(int code) {
    if (code == kChainedOgg) return "複数曲連結OGGには対応していません。";
    std::string_view body = kInternalError;
    // The scan does not stop at a match, so if a code were listed in two rows the later row's text
    // would win.
    for (const ErrorTextRow& row : kErrorTexts)
        for (int c : row.codes)
            if (c == code) body = row.text;
    // Widened before llabs so the sign is dropped without overflow; for example -10040, which no
    // row lists, gives the number 10040 with the internal-error body.
    const long long magnitude = std::llabs(static_cast<long long>(code));
    return "エラー番号：" + std::to_string(magnitude) + "\n\n" + std::string(body);
}

}  // namespace qalen::sound
