// The qpfpack commands as library functions: the command line and the tests call the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/build_constants.hpp"
#include "data/support_libraries.hpp"
#include "platform/file_system.hpp"
#include "qpfpack/pack_writer.hpp"

namespace qalen::tools::qpfpack {

// Where a command writes: results to `out`, problems to `err`, and the state of long work to `progress`.
struct Console {
    std::ostream& out;
    std::ostream& err;
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

struct CreateOptions {
    Method method = Method::Auto;
    int level = 9;
    bool recovery = true;
};

// Packs every file under `folder` (names relative to it, ASCII lower case, '\' separators). Returns 0 or 1.
int createPack(platform::FileSystem& fs, const HostPath& folder, const HostPath& output, const DataKeys& keys,
               const data::SupportLibraries& libraries, const CreateOptions& options, Console& console);

// Prints one line per entry: method, unpacked size, stored size, type, name (as UTF-8).
int listPack(platform::FileSystem& fs, const HostPath& pack, const DataKeys& keys, Console& console);

// Writes the entries (all, or those named) under `folder`. Names that would leave the folder are refused.
int extractPack(platform::FileSystem& fs, const HostPath& pack, const HostPath& folder, const DataKeys& keys,
                const data::SupportLibraries& libraries, const std::vector<std::string>& names,
                Console& console);

// Checks every entry's checksum and stream; with `repairedCopy`, writes a copy with the repairable entries
// mended. Returns 0 when every entry is intact, 1 otherwise.
int verifyPack(platform::FileSystem& fs, const HostPath& pack, const DataKeys& keys,
               const data::SupportLibraries& libraries, const std::optional<HostPath>& repairedCopy,
               Console& console);

// Writes `output`: the engine executable followed by the "QVER" block and the pack, a game in one file.
int appendPack(platform::FileSystem& fs, const HostPath& engine, const HostPath& pack, const HostPath& output,
               bool screenSaver, Console& console);

// The relative host path for a pack entry name, or nothing when the name is empty, absolute, drive-qualified
// or would climb out of the folder it is extracted into.
std::optional<std::string> hostRelativePath(std::string_view entryName);

}  // namespace qalen::tools::qpfpack
