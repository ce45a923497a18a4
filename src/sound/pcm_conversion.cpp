/*
 * Converts non-PCM WAV data to 16-bit little-endian PCM with one of two decoders, both reading
 * from memory through a MemoryStream cursor. convertWavToPcm checks the format tag first. It then
 * sends the data chunk of MPEG layer 3 files to libmpg123 and the whole file to libsndfile, which
 * parses the WAV headers itself. Both decoders read in fixed blocks and append through
 * appendSamples, which stops the conversion once the total would pass the allocation cap. Any
 * failure returns a result carrying only the error.
 */
#include "sound/pcm_conversion.hpp"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qalen::sound {

namespace {

// A read position over bytes in memory, shared by the decoders' read and seek callbacks.
struct MemoryStream {
    ByteSpan bytes;
    std::int64_t position = 0;

    // Returns the new position, or -1 with the position unchanged. Example: over 100 bytes,
    // SEEK_END with offset -10 gives 90.
    std::int64_t seekTo(std::int64_t offset, int whence) {
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = position;
        else if (whence == SEEK_END)
            base = static_cast<std::int64_t>(bytes.size());
        else if (whence != SEEK_SET)
            return -1;
        // Beyond either end is refused, so a later read never starts outside the bytes.
        if (offset < -base || offset > static_cast<std::int64_t>(bytes.size()) - base) return -1;
        position = base + offset;
        return position;
    }
    std::size_t read(void* out, std::size_t count) {
        // Copies at most what remains. At the end it returns 0, which both decoders take as the
        // end of the data.
        const std::size_t n = std::min(count, bytes.size() - static_cast<std::size_t>(position));
        if (n) std::memcpy(out, bytes.data() + position, n);
        position += static_cast<std::int64_t>(n);
        return n;
    }
};

// Appends decoded samples while keeping the total under the allocation cap.
bool appendSamples(Bytes& pcm, const std::int16_t* samples, std::size_t count) {
    // The cap is checked on the total sample count at 2 bytes each. Samples are stored low byte
    // first whatever the host order. Example: -2 (0xFFFE) is stored as FE FF.
    if (!allocationFits(pcm.size() / 2 + count, 2)) return false;
    const std::size_t at = pcm.size();
    pcm.resize(at + count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const auto u = static_cast<std::uint16_t>(samples[i]);
        pcm[at + 2 * i] = static_cast<std::uint8_t>(u);
        pcm[at + 2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    return true;
}

// Carries only the error, so partly decoded PCM never leaves a failed conversion.
PcmConversion failed(SoundError error) {
    PcmConversion result;
    result.error = error;
    return result;
}

// --- libsndfile over the whole file ---

sf_count_t sfLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryStream*>(user)->bytes.size());
}
sf_count_t sfSeek(sf_count_t offset, int whence, void* user) {
    return static_cast<MemoryStream*>(user)->seekTo(offset, whence);
}
sf_count_t sfRead(void* out, sf_count_t count, void* user) {
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(
        static_cast<MemoryStream*>(user)->read(out, static_cast<std::size_t>(count)));
}
// The file is opened only for reading, so writes accept nothing.
sf_count_t sfWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t sfTell(void* user) {
    return static_cast<MemoryStream*>(user)->position;
}

PcmConversion convertWithSndfile(ByteSpan file) {
    MemoryStream stream{file};
    SF_VIRTUAL_IO io{sfLength, sfSeek, sfRead, sfWrite, sfTell};
    SF_INFO info{};
    // sf_close runs when the pointer leaves scope, on every return path. The channel count must
    // fit PcmFormat's 16-bit field.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sf(sf_open_virtual(&io, SFM_READ, &info, &stream), sf_close);
    if (!sf || info.channels < 1 || info.channels > 0xFFFF || info.samplerate < 1)
        return failed(SoundError::ConversionImpossible);
    // Float data beyond full scale is clipped rather than wrapped.
    sf_command(sf.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    PcmConversion result;
    result.format = {static_cast<std::uint16_t>(info.channels), static_cast<std::uint32_t>(info.samplerate),
                     16};
    constexpr sf_count_t kFramesPerRead = 4096;
    // One block holds 4096 frames across all channels; stereo, for example, needs 8192 shorts.
    // sf_readf_short returns whole frames, so each append stays frame-aligned.
    std::vector<std::int16_t> block(static_cast<std::size_t>(kFramesPerRead * info.channels));
    for (;;) {
        const sf_count_t frames = sf_readf_short(sf.get(), block.data(), kFramesPerRead);
        if (frames <= 0) break;
        if (!appendSamples(result.pcm, block.data(), static_cast<std::size_t>(frames * info.channels)))
            return failed(SoundError::ConversionNoMemory);
    }
    // A read loop that stopped on an error rather than at the end of the data is reported as a
    // failure, not as a short sound.
    if (sf_error(sf.get()) != SF_ERR_NO_ERROR) return failed(SoundError::ConversionImpossible);
    return result;
}

// --- libmpg123 over the data chunk ---

mpg123_ssize_t mpgRead(void* user, void* out, size_t count) {
    return static_cast<mpg123_ssize_t>(static_cast<MemoryStream*>(user)->read(out, count));
}
off_t mpgSeek(void* user, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryStream*>(user)->seekTo(offset, whence));
}

PcmConversion convertMpeg(ByteSpan data) {
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &error), mpg123_delete);
    if (!mh) return failed(SoundError::ConversionImpossible);
    // The quiet flag keeps the library from printing its own messages.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Only 16-bit signed output, at the stream's own rate and channels.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    // After mpg123_format_none clears every format, this loop allows each rate the library knows,
    // for mono and stereo, with signed 16-bit as the only encoding.
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    MemoryStream stream{data};
    // The address of the local stream becomes the user argument passed to mpgRead and mpgSeek.
    if (mpg123_replace_reader_handle(mh.get(), mpgRead, mpgSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh.get(), &stream) != MPG123_OK)
        return failed(SoundError::ConversionImpossible);

    PcmConversion result;
    std::vector<std::int16_t> block(8192);
    for (;;) {
        size_t done = 0;
        // The size is given in bytes, 2 per sample, and done also counts bytes. Example: a full
        // block returns done = 16384, so 8192 samples are appended.
        const int status = mpg123_read(mh.get(), block.data(), block.size() * 2, &done);
        // The first format reported sets result.format. A later notice is accepted only if nothing
        // has been decoded yet or the format matches.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mh.get(), &rate, &channels, &encoding);
            const PcmFormat format{static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate),
                                   16};
            // A stream whose format changes part way cannot become one PCM buffer.
            if (!result.pcm.empty() && format != result.format)
                return failed(SoundError::ConversionImpossible);
            result.format = format;
        }
        if (done && !appendSamples(result.pcm, block.data(), done / 2))
            return failed(SoundError::ConversionNoMemory);
        // Samples delivered along with MPG123_DONE were already appended. Any status other than OK
        // or a format notice ends the conversion as a failure.
        if (status == MPG123_DONE) break;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
            return failed(SoundError::ConversionImpossible);
    }
    // The conversion fails if no format was ever reported or no samples were decoded.
    if (result.format.channels == 0 || result.pcm.empty()) return failed(SoundError::ConversionImpossible);
    // Whole frames only.
    result.pcm.resize(result.pcm.size() - result.pcm.size() % result.format.blockAlign());
    return result;
}

}  // namespace

// Plain PCM and every tag not listed here are refused.
bool isConvertibleFormatTag(std::uint16_t formatTag) {
    switch (formatTag) {
        case kWaveFormatMsAdpcm:
        case kWaveFormatImaAdpcm:
        case kWaveFormatALaw:
        case kWaveFormatMuLaw:
        case kWaveFormatFloat:
        case kWaveFormatExtensible:
        case kWaveFormatMpegLayer3:
            return true;
        default:
            return false;
    }
}

// Only MPEG layer 3 is decoded from its data chunk alone. The other tags go to libsndfile with the
// whole file, because it reads the format from the headers.
PcmConversion convertWavToPcm(ByteSpan file, const WavChunks& chunks) {
    if (!isConvertibleFormatTag(chunks.format.formatTag)) return failed(SoundError::ConversionImpossible);
    if (chunks.format.formatTag == kWaveFormatMpegLayer3) return convertMpeg(chunks.data);
    return convertWithSndfile(file);
}

}  // namespace qalen::sound
