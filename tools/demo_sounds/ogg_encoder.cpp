/*
 * Encodes interleaved float samples as an Ogg Vorbis stream in memory. The three header packets
 * are flushed into pages of their own first. The audio then goes in 1024 frames at a time, and
 * each pass drains finished blocks into packets and pages until the end-of-stream page appears.
 * Every libvorbis and libogg state is freed before the bytes are returned. If the VBR setup fails,
 * the result is empty.
 */
#include "demo_sounds/ogg_encoder.hpp"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace demo_sounds {

qalen::Bytes encodeOggVorbis(const Sound& sound, float quality, int serial) {
    qalen::Bytes out;
    auto appendPage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Only vi is initialised at this point, so only vi is cleared.
    if (vorbis_encode_init_vbr(&vi, sound.channels, sound.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) appendPage(page);

    // Counts frames, one sample per channel; a trailing partial frame is dropped by the integer
    // division.
    const long frames = static_cast<long>(sound.samples.size()) / sound.channels;
    long written = 0;
    bool ended = false;
    while (!ended) {
        // Once every frame has gone in, count is 0, and wrote(0) below marks the end of input.
        // Each pass after that repeats it until the end-of-stream page ends the loop.
        const long count = std::min<long>(1024, frames - written);
        if (count > 0) {
            float** buffers = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            // De-interleaves: sample c of frame i goes to channel c's buffer.
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffers[c][i] =
                        sound.samples[static_cast<std::size_t>((written + i) * sound.channels + c)];
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            written += count;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here; the packets come out through the bitrate manager below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    appendPage(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace demo_sounds
