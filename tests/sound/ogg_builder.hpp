// Small Ogg Vorbis files encoded in the test with libvorbisenc.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>

#include "base/byte_reader.hpp"

namespace qalen::sound::test {

// `seconds` of a tone that changes pitch over time (so every part of the file differs), one logical stream
// with the given serial number.
inline Bytes encodeOgg(int channels, long rate, double seconds, int serial = 1) {
    Bytes out;
    auto appendPage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.1f);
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

    const long total = static_cast<long>(seconds * static_cast<double>(rate));
    long written = 0;
    bool ended = false;
    while (!ended) {
        const long count = std::min<long>(1024, total - written);
        if (count > 0) {
            float** buffers = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                const double t = static_cast<double>(written + i) / static_cast<double>(rate);
                for (int c = 0; c < channels; ++c)
                    buffers[c][i] =
                        static_cast<float>(0.4 * std::sin(t * (300.0 + 200.0 * t + 50.0 * c) * 6.2832));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            written += count;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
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

}  // namespace qalen::sound::test
