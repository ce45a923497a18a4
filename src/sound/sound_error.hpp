// Internal sound error codes. The sound thread turns a non-zero code into its message box (the text is chosen
// by the code and shows it without the sign) and ends the engine; these are not the script's numbered errors.
#pragma once

namespace qalen::sound {

enum class SoundError : int {
    None = 0,
    NoBuffer = -1,
    PlayFailed = -110,
    PositionFailed = -320,
    DataAlreadyHeld = -1010,
    FileNotOpened = -1020,
    OggNotRecognised = -1030,
    OggNotSeekable = -1040,
    OggChained = -1045,
    OggNoDetails = -1050,
    BufferCreation = -1120,
    BufferWrite = -3030,
    OggSeekOpen = -2010,
    OggSeek = -2020,
    OggReopen = -3010,
    OggReopenSeek = -3020,
    WavNotRiff = -10040,
    WavNotWave = -10050,
    WavNoFormat = -10060,
    WavNoData = -10080,
    WavPcmChunks = -10090,
    ConversionImpossible = -10310,
    ConversionNoMemory = -10350,
    OggHole = -90001,
    OggBadLink = -90002,
};

constexpr int errorCode(SoundError e) {
    return static_cast<int>(e);
}

}  // namespace qalen::sound
