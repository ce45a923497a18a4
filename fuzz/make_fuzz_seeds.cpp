// Writes the fuzz targets' seed corpora with our own writers: fuzz/corpus/<target>/<name>.
//   make_fuzz_seeds OUTPUT_FOLDER
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/user_settings.hpp"
#include "graphics/image_fixtures.hpp"
#include "graphics/qcg_writer.hpp"
#include "qpfpack/pack_writer.hpp"
#include "qvasm/qvasm.hpp"
#include "save/layer_payload.hpp"
#include "save/save_image.hpp"
#include "save/save_records.hpp"

namespace {

using qalen::Bytes;
namespace fixtures = qalen::graphics::testing;

// Writes one seed as folder/target/name after creating the target folder; the stream is a
// temporary, closed at the end of the statement, and nothing checks whether the open or the write
// succeeded.
void write(const std::filesystem::path& folder, const std::string& target, const std::string& name,
           const Bytes& bytes) {
    std::filesystem::create_directories(folder / target);
    std::ofstream(folder / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fuzz input of the targets that read several kinds of file: the byte that chooses the reader, then the
// file.
Bytes prefixed(std::uint8_t reader, const Bytes& file) {
    // One byte longer than the file. For example, a 10-byte file with reader 3 gives 11 bytes: 3
    // at index 0 and the file from index 1, matching the targets that pick their reader from
    // data[0].
    Bytes input(file.size() + 1);
    input[0] = reader;
    std::copy(file.begin(), file.end(), input.begin() + 1);
    return input;
}

}  // namespace

// Writes seeds for the bmp, gif, png, jpeg, webp, qcg, pack, save, script and config targets in
// that order. Returns 2 on a wrong argument count, 1 when the save record cannot be packed or the
// script set fails to assemble, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // The qcg encoder, the pack builder and the save record packer below all take these libraries.
    const auto libs = qalen::data::linkedSupportLibraries();

    for (int bits : {1, 4, 8, 24, 32}) {
        fixtures::BmpLayout layout;
        layout.bits = bits;
        layout.width = 7;
        // Palette depths 1, 4 and 8 get 2^bits colours and pixel values (x + y) mod 2^bits, so
        // every index stays inside the palette; at 1 bit, pixel (3, 2) gives 5 % 2 = 1. Depths 24
        // and 32 keep the layout's default values.
        if (bits <= 8) {
            layout.palette = fixtures::gif_palette(1 << bits);
            layout.value = [bits](int x, int y) { return static_cast<std::uint32_t>(x + y) % (1u << bits); };
        }
        write(out, "bmp", "depth" + std::to_string(bits) + ".bmp", fixtures::make_bmp(layout));
    }

    fixtures::GifLayout gif;
    gif.width = 12;
    gif.height = 9;
    gif.globalColours = fixtures::gif_palette(16);
    gif.loopCount = 0;
    // The first frame also gets a transparent index and a delay; the second is built with the
    // canvas's own 12x9 size.
    fixtures::GifFrameLayout frame = fixtures::gif_frame(2, 1, 9, 8, true);
    frame.transparentIndex = 3;
    frame.delay = 10;
    gif.frames = {frame, fixtures::gif_frame(0, 0, 12, 9)};
    write(out, "gif", "animated.gif", fixtures::make_gif(gif));
    fixtures::GifLayout plain;
    plain.globalColours = fixtures::gif_palette(16);
    write(out, "gif", "plain.gif", fixtures::make_gif(plain));

    auto rgba = [](int x, int y) { return fixtures::test_pixel(x, y); };
    fixtures::PngLayout png;
    png.value = rgba;
    write(out, "png", "rgba.png", fixtures::make_png(png));
    // The PNG layout is reused with the same pixel function, changing only interlace and bit
    // depth.
    png.interlace = true;
    png.bitDepth = 16;
    write(out, "png", "rgba16_interlaced.png", fixtures::make_png(png));
    fixtures::PngLayout palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.palette = fixtures::gif_palette(16);
    // Alpha is given for two palette entries only, and values mod 16 keep every index inside the
    // 16-colour palette.
    palette.paletteAlpha = {0, 128};
    palette.value = [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 16; };
    write(out, "png", "palette_trns.png", fixtures::make_png(palette));

    write(out, "jpeg", "colour.jpg", fixtures::make_jpeg(19, 11, false));
    write(out, "jpeg", "grey.jpg", fixtures::make_jpeg(9, 8, true));

    const auto pixels = fixtures::test_picture(11, 6);
    write(out, "webp", "lossless.webp", fixtures::make_webp(pixels, 11, 6, true));
    write(out, "webp", "lossy.webp", fixtures::make_webp(pixels, 11, 6, false));

    // The same c indexes these names and is cast to QcgCompression, so their order must follow
    // that enumeration's values.
    const char* names[] = {"none", "zlib", "snappy", "webp"};
    for (int c = 0; c < 4; ++c) {
        Bytes qcg;
        const auto compression = static_cast<qalen::graphics::QcgCompression>(c);
        // The sixth argument is 88 (11 * 4 * 2) when c is 3 and 33 otherwise.
        qalen::graphics::encode_qcg(libs, pixels.data(), 11, 6, compression, c == 3 ? 11 * 4 * 2 : 33, qcg);
        write(out, "qcg", std::string(names[c]) + ".qcg", qcg);
    }

    namespace qpfpack = qalen::tools::qpfpack;
    // pack_fuzz also reads with a default DataKeys, so names encoded here decode there.
    const qalen::DataKeys keys;
    const qalen::data::PackNameCodec codec(keys);
    // The three entries use the default method, Stored and Zlib; their names are among those
    // pack_fuzz looks up.
    std::vector<qpfpack::PackFileInput> files(3);
    files[0].name = "a.png";
    files[0].data = fixtures::make_png(png);
    files[1].name = "stored.bin";
    files[1].data = Bytes{'s', 't', 'o', 'r', 'e', 'd'};
    files[1].method = qpfpack::Method::Stored;
    files[2].name = "packed.bin";
    files[2].data = Bytes(300, 'z');
    files[2].method = qpfpack::Method::Zlib;
    write(out, "pack", "three_files.qpf", qpfpack::buildPack(files, codec, libs, {}).bytes);

    // Save data holding a layer snapshot as record 2.
    const qalen::save::LayerPicture snapshot{2, 2, Bytes(16, 0x7F)};
    const Bytes snapshotPayload = qalen::save::encodeLayerPayload(snapshot);
    qalen::save::PendingBodies pending;
    // Any status other than Ok ends the program with 1 before the save seed is written.
    if (qalen::save::packLayerRecord(libs, qalen::ByteSpan(snapshotPayload.data(), snapshotPayload.size()),
                                     pending[1]) != qalen::save::PackStatus::Ok)
        return 1;
    write(out, "save", "one_layer.sd", qalen::save::buildImage(pending));

    // A small script set: each compiled file after the byte that chooses its reader.
    const qalen::qvasm::Assembly set = qalen::qvasm::assembleToMemory(R"(var int counter = 5
var text name = "ADD"
script "main.src"
SYSTEM_START:
    counter = counter + 1
    call ADD(1, 2)
    call [name](3)
    goto SYSTEM_START
ADD:
    return $53[1] + $53[2]
)");
    // When assembly fails, the image, pack and save seeds are already on disk.
    if (!set.ok) return 1;
    // Each reader byte selects the matching case in compiled_set_fuzz; 6 falls to its default
    // case, which decodes a compiled script.
    const std::pair<const char*, std::uint8_t> readers[] = {
        {"qvbin\\qvc.qbn", 0}, {"qvbin\\qvt.qbn", 1}, {"qvbin\\qvt_list.qbn", 2}, {"qvbin\\qvv.qbn", 3},
        {"qvbin\\qvl.qbn", 4}, {"qvbin\\qve.qbn", 5}, {"qvbin\\qvt00000.qbn", 6}};
    for (const auto& [name, reader] : readers) {
        const auto file = set.files.find(name);
        // A file the assembly did not produce is skipped rather than treated as an error.
        if (file == set.files.end()) continue;
        write(out, "script", "reader" + std::to_string(reader), prefixed(reader, file->second));
    }

    // The configuration files: the compiled configuration, the user settings, a key file.
    if (const auto config = set.files.find("qvbin\\qvcfg.qbn"); config != set.files.end())
        write(out, "config", "qvcfg.qbn", prefixed(0, config->second));
    // Reader 1 makes configuration_fuzz read these default settings and write them back.
    write(out, "config", "qvcfg.dat", prefixed(1, qalen::writeUserSettings(qalen::UserSettings{})));
    const std::string keyFile =
        "[keys]\nscript-key-text = QA-LEN0502\npack-name-key = 0xC3\n"
        "pack-length-swaps = 09:0B,0C:30\n; comment\n";
    // Reader 2 reaches configuration_fuzz's default case, the key file parser.
    write(out, "config", "qalen.ini", prefixed(2, Bytes(keyFile.begin(), keyFile.end())));
    return 0;
}
