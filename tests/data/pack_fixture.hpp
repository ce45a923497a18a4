// A game folder in memory with packs made by the qpfpack writer, for the pack and lookup tests.
#pragma once

#include <string>
#include <vector>

#include "data/memory_file_system.hpp"
#include "data/pack_entry_reader.hpp"
#include "data/pack_format.hpp"
#include "data/pack_set.hpp"
#include "data/support_libraries.hpp"
#include "qpfpack/pack_writer.hpp"
#include "support/recording_error_reporter.hpp"

namespace qalen::test {

// Joins texts (GCC 12 warns falsely about operator+ on a temporary string at -O3).
inline std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// The text argument `i` of the last report ("" when there is none or it is not a text).
inline std::string textArg(const testing::RecordingErrorReporter& errors, std::size_t i) {
    if (errors.reports.empty() || i >= errors.reports.back().args.size()) return {};
    const auto* text = std::get_if<std::string>(&errors.reports.back().args[i]);
    return text ? *text : std::string();
}

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Bytes that zlib compresses well but that differ from block to block, so a damaged block is noticed.
inline Bytes patternBytes(std::size_t size, std::uint32_t seed = 1) {
    Bytes out(size);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        if (i % 64 == 0) x = x * 1103515245u + 12345u;
        out[i] = static_cast<std::uint8_t>((x >> 16) + i % 7);
    }
    return out;
}

inline tools::qpfpack::PackFileInput packFile(std::string name, Bytes data,
                                              tools::qpfpack::Method method = tools::qpfpack::Method::Auto) {
    tools::qpfpack::PackFileInput f;
    f.name = std::move(name);
    f.data = std::move(data);
    f.method = method;
    return f;
}

struct PackFixture {
    static constexpr const char* kGame = "/game";

    MemoryFileSystem fs;
    testing::RecordingErrorReporter errors;
    DataKeys keys;
    data::PackNameCodec codec{keys};
    data::SupportLibraries libs = data::linkedSupportLibraries();
    data::PackSet packs;

    // Writes a pack at a path relative to the game folder; returns where its entries landed.
    std::vector<tools::qpfpack::EntryLayout> addPack(const std::string& relative,
                                                     const std::vector<tools::qpfpack::PackFileInput>& files,
                                                     const tools::qpfpack::PackOptions& options = {}) {
        tools::qpfpack::BuiltPack built = tools::qpfpack::buildPack(files, codec, libs, options);
        fs.addFile(std::string(kGame) + "/" + relative, std::move(built.bytes));
        return built.entries;
    }
    Bytes& packBytes(const std::string& relative) { return fs.file(std::string(kGame) + "/" + relative); }

    int build() {
        fs.addFolder(kGame);
        return data::buildPackSet(fs, errors, codec, data::PackSources{HostPath(kGame), std::nullopt}, packs);
    }

    // Looks a name up and reads it; returns the read's result (1 when not found, -4 when a pack cannot be
    // opened).
    int read(std::string_view name, Bytes& out) {
        data::PackHit hit = data::findInPackSet(fs, codec, packs, name);
        if (hit.status == 0) return 1;
        if (hit.status < 0) return -4;
        return data::readPackEntry(fs, errors, libs, packs.archives()[hit.pack], hit.entryInfoPosition, name,
                                   out);
    }
    // The path (relative to the game folder) of the archive a name is read from, or "" when not found.
    std::string archiveOf(std::string_view name) {
        data::PackHit hit = data::findInPackSet(fs, codec, packs, name);
        if (hit.status != 2) return {};
        return packs.archives()[hit.pack].hostPath.native().substr(std::string(kGame).size() + 1);
    }
};

}  // namespace qalen::test
