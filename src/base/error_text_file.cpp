#include "base/error_text_file.hpp"

namespace qalen {

FileReading<ErrorTextFile> readErrorTextFile(ByteSpan bytes, std::size_t maxRecords) {
    FileReading<ErrorTextFile> out;
    ErrorTextFile& f = out.file;
    ByteReader r(bytes);
    std::uint32_t count = 0;
    if (!readFileHeader(r, f.header) || !r.u32(count) || !r.u32(f.reserved12)) {
        out.problems.push_back("qve.qbn: header cut short");
        return out;
    }
    out.headerComplete = true;
    const std::size_t wanted = count < maxRecords ? count : maxRecords;
    for (std::size_t i = 0; i < wanted; ++i) {
        std::uint32_t code = 0;
        std::string text;
        if (!r.u32(code) || !r.cstring(text)) {
            out.problems.push_back("qve.qbn: record " + std::to_string(i) + " of " + std::to_string(count) +
                                   " cut short");
            f.count = count;
            return out;
        }
        f.texts.emplace_back(code, std::move(text));
    }
    out.complete = true;
    if (wanted < count) f.count = count;
    if (wanted == count && !r.atEnd())
        out.problems.push_back("qve.qbn: " + std::to_string(r.remaining()) + " bytes after the records");
    return out;
}

}  // namespace qalen
