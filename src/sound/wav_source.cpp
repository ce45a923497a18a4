/*
 * Turns WAV file bytes into a WavSource and moves a byte cursor over its samples. prepareWav runs
 * the full chunk parse first. A format tag other than PCM goes through convertWavToPcm and ends in
 * an owning source via wavSourceFromPcm. For a PCM file the chunks are found again with
 * findPcmChunks, and the source borrows the data chunk from the file. seekMs, setPosition and read
 * share position_, which each of them keeps between 0 and the size of the whole-frame samples.
 */
#include "sound/wav_source.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sound/pcm_conversion.hpp"
#include "sound/wav_reader.hpp"

namespace qalen::sound {

namespace {

// Whole milliseconds of `bytes` of PCM, computed in floating point and truncated as the length always was.
std::int64_t durationOf(std::size_t bytes, const PcmFormat& format) {
    // Example: 88200 bytes at block align 4 and 22050 Hz give 1.0 s, so 1000 ms; any fraction of a
    // millisecond is dropped.
    const double seconds = static_cast<double>(bytes) / (static_cast<double>(format.blockAlign()) *
                                                         static_cast<double>(format.samplesPerSecond));
    return static_cast<std::int64_t>(seconds * 1000.0);
}

// A trailing partial frame is dropped: 1003 bytes with a block align of 4 keep 1000.
ByteSpan wholeFrames(ByteSpan pcm, const PcmFormat& format) {
    return pcm.first(pcm.size() - pcm.size() % format.blockAlign());
}

WavPreparation failed(SoundError error) {
    WavPreparation result;
    result.error = error;
    return result;
}

}  // namespace

std::int64_t WavSource::seekMs(std::int64_t ms) {
    const std::int64_t block = format_.blockAlign();
    // Far beyond any sound's end, and small enough that the byte offset cannot overflow.
    constexpr std::int64_t kLatestMs = std::int64_t{1} << 40;
    // Example: 3 ms at 11025 bytes per second is 33 bytes, cut to 32 for a block of 2. With 100
    // bytes of 4-byte frames, every later time lands on 96, and an empty sound lands on 0.
    std::int64_t bytes = std::clamp<std::int64_t>(ms, 0, kLatestMs) * format_.bytesPerSecond() / 1000;
    bytes -= bytes % block;
    const std::int64_t last = std::max<std::int64_t>(static_cast<std::int64_t>(pcm_.size()) - block, 0);
    position_ = std::min(bytes, last);
    return position_;
}

void WavSource::setPosition(std::int64_t bytePosition) {
    position_ = std::clamp<std::int64_t>(bytePosition, 0, static_cast<std::int64_t>(pcm_.size()));
}

std::size_t WavSource::read(std::uint8_t* destination, std::size_t maxBytes) {
    // position_ never exceeds the sample size, so the subtraction cannot wrap; at the end n is 0
    // and nothing is copied.
    const std::size_t n = std::min(maxBytes, pcm_.size() - static_cast<std::size_t>(position_));
    if (n) std::memcpy(destination, pcm_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

WavSource WavSource::overFile(const PcmFormat& format, ByteSpan pcm, std::int64_t durationMs) {
    WavSource source;
    source.format_ = format;
    source.encoding_ = SoundEncoding::FilePcm;
    source.pcm_ = wholeFrames(pcm, format);
    source.durationMs_ = durationMs;
    return source;
}

WavSource WavSource::owning(const PcmFormat& format, Bytes pcm) {
    WavSource source;
    source.format_ = format;
    source.encoding_ = SoundEncoding::ConvertedPcm;
    source.converted_ = std::move(pcm);
    // The span is taken from converted_ after the move, so it points at the bytes this source
    // owns. Unlike overFile, the length is computed here from all the converted bytes.
    source.pcm_ = wholeFrames(source.converted_, format);
    source.durationMs_ = durationOf(source.converted_.size(), format);
    return source;
}

WavPreparation wavSourceFromPcm(const PcmFormat& format, Bytes pcm) {
    if (!isPlayableFormat(format)) return failed(SoundError::BufferCreation);
    WavPreparation result;
    result.source = WavSource::owning(format, std::move(pcm));
    return result;
}

WavPreparation prepareWav(ByteSpan file) {
    const WavParse parsed = parseWav(file);
    if (parsed.error != SoundError::None) return failed(parsed.error);
    const WavFormatChunk& fmt = parsed.chunks.format;
    if (fmt.formatTag != kWaveFormatPcm) {
        PcmConversion converted = convertWavToPcm(file, parsed.chunks);
        if (converted.error != SoundError::None) return failed(converted.error);
        return wavSourceFromPcm(converted.format, std::move(converted.pcm));
    }
    // The PCM data is taken from a second walk, which accepts the first fmt and data chunks
    // anywhere in the form.
    const WavParse pcm = findPcmChunks(file);
    if (pcm.error != SoundError::None) return failed(pcm.error);
    const PcmFormat format = pcm.chunks.format.pcmFormat();
    // The stored block align must describe the samples, or no buffer accepts the format.
    if (!isPlayableFormat(format) || pcm.chunks.format.blockAlign != format.blockAlign())
        return failed(SoundError::BufferCreation);
    WavPreparation result;
    result.source = WavSource::overFile(format, pcm.chunks.data, durationOf(pcm.chunks.data.size(), format));
    return result;
}

Bytes placeholderWav() {
    ByteWriter w;
    // The RIFF size 4036 counts WAVE (4), the fmt chunk (8 + 16) and the data chunk (8 + 4000).
    // 0x80 is the 8-bit PCM midpoint, so all 4000 samples are silent.
    w.text("RIFF").u32(4036).text("WAVE");
    w.text("fmt ").u32(16).u16(kWaveFormatPcm).u16(1).u32(8000).u32(8000).u16(1).u16(8);
    w.text("data").u32(4000);
    w.buffer().insert(w.buffer().end(), 4000, 0x80);
    return w.take();
}

}  // namespace qalen::sound
