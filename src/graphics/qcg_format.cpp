/*
 * Reads the .qcg header. It checks the length and the magic, then seeks past the reserved bytes to
 * each field's fixed offset. Any failed read or seek gives false.
 */
#include "graphics/qcg_format.hpp"

#include <cstring>

namespace qalen::graphics {

bool read_qcg_header(ByteSpan file, QcgHeader& header) {
    if (file.size() < kQcgHeaderSize || std::memcmp(file.data(), "QCG\0", 4) != 0) return false;
    ByteReader in(file);
    return in.seek(4) && in.i32(header.width) && in.i32(header.height) && in.seek(16) &&
           in.u32(header.compression) && in.seek(32) && in.u32(header.parts[0].unpacked) &&
           in.u32(header.parts[0].packed) && in.seek(48) && in.u32(header.parts[1].unpacked) &&
           in.u32(header.parts[1].packed);
}

}  // namespace qalen::graphics
