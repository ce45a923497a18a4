// libFuzzer target: the bytes as a pack in a game folder; the pack set is built from it and a few names are
// read through the data-file lookup (index, entry fields, stored, zlib and repaired entries).
#include <cstddef>
#include <cstdint>

#include "base/error_report.hpp"
#include "data/data_files.hpp"
#include "data/memory_file_system.hpp"
#include "quiet_errors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalen;
    test::MemoryFileSystem fs;
    fs.addFolder("/game");
    fs.addFile("/game/data.qpf", Bytes(data, data + size));
    HostPathMapper paths(fs);
    paths.setGameFolder(HostPath("/game"));
    qalen::fuzz::QuietErrors errors;
    const data::SupportLibraries libraries = data::linkedSupportLibraries();
    const DataKeys keys;
    data::DataFiles files(fs, paths, errors, libraries, keys);
    if (files.buildPackSet() != 0) return 0;
    // The names the seed packs hold.
    for (const char* name : {"a.png", "stored.bin", "packed.bin", "qvbin\\qvcfg.qbn"}) {
        data::LookupResult result;
        (void)files.loadDataFile(result, name);
    }
    return 0;
}
