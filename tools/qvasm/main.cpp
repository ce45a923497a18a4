// qvasm command line: build a game's qvbin files from sources, or list a compiled set.
#include <cstdio>
#include <string>
#include <vector>

#include "common/tool_options.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "qvasm/folder_io.hpp"
#include "qvasm/qvasm.hpp"

namespace {

using namespace qalen;

constexpr const char* kUsage =
    "usage:\n"
    "  qvasm build SRC... -o GAMEDIR   assemble sources into GAMEDIR/qvbin and GAMEDIR/qvasm.sym\n"
    "  qvasm dis GAMEDIR [-o FILE]     list a compiled set (to FILE or standard output)\n"
    "  qvasm --version\n"
    "options:\n";
constexpr const char* kSeeAlso =
    "The source language, every statement and command with an example: docs/qvasm.md\n";

// Every argument other than "-o PATH" is a source path, and a later -o replaces an earlier one. A
// trailing "-o" with no path after it is read as a source. A unit's name is the text after the
// last '/'; with no '/', npos + 1 wraps to 0 and the whole argument is kept.
int build(std::vector<std::string> args, const DataKeys& keys) {
    platform::PosixFileSystem fs;
    std::string out;
    std::vector<qvasm::SourceUnit> units;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            out = args[++i];
            continue;
        }
        qvasm::SourceUnit unit;
        unit.name = args[i].substr(args[i].find_last_of('/') + 1);
        if (std::string err = qvasm::readTextFile(fs, args[i], unit.text); !err.empty()) {
            std::fprintf(stderr, "qvasm: %s\n", err.c_str());
            return 1;
        }
        units.push_back(std::move(unit));
    }
    // Exit code 2 means a usage error; 1 means a read, assembly or write failure.
    if (out.empty() || units.empty()) {
        std::fprintf(stderr, "qvasm build: sources and -o GAMEDIR are needed\n");
        return 2;
    }
    qvasm::AssemblyOptions options;
    options.keys = keys;
    qvasm::Assembly a = qvasm::assemble(units, options);
    // Diagnostics are printed even when assembly succeeds, so warnings are still shown.
    std::fputs(a.errorText().c_str(), stderr);
    if (!a.ok) return 1;
    if (std::string err = qvasm::writeGameFolder(a, out, fs); !err.empty()) {
        std::fprintf(stderr, "qvasm: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

// Every argument not taken by -o is stored as the folder, so the last one wins.
int dis(std::vector<std::string> args, const DataKeys& keys) {
    std::string folder, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else
            folder = args[i];
    }
    if (folder.empty()) {
        std::fprintf(stderr, "qvasm dis: GAMEDIR is needed\n");
        return 2;
    }
    qvasm::DisassemblyOptions options;
    options.keys = keys;
    platform::PosixFileSystem fs;
    qvasm::Disassembly d = qvasm::disassembleFolder(folder, options, fs);
    // Problems are reported but do not change the exit code; only an empty listing returns 1.
    for (const std::string& p : d.problems) std::fprintf(stderr, "qvasm: %s\n", p.c_str());
    if (out.empty()) {
        std::fputs(d.listing.c_str(), stdout);
    } else if (auto e = fs.writeFileAtomic(HostPath(out), Bytes(d.listing.begin(), d.listing.end()));
               e != platform::FsError::None) {
        std::fprintf(stderr, "qvasm: cannot write %s: %s\n", out.c_str(), platform::describe(e));
        return 1;
    }
    return d.listing.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DataKeys keys;
    // Key options are removed from args first, so they may appear before or after the command.
    if (std::string err = tools::takeDataKeyOptions(args, keys); !err.empty()) {
        std::fprintf(stderr, "qvasm: %s\n", err.c_str());
        return 2;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::printf("%s%s%s", kUsage, tools::kDataKeyOptionsHelp, kSeeAlso);
        // The same help text is printed in both cases, but a call with no arguments exits with 2
        // while --help exits with 0.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("%s\n", qvasm::qvasmVersion());
        return 0;
    }
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "build") return build(args, keys);
    if (command == "dis") return dis(args, keys);
    std::fprintf(stderr, "qvasm: unknown command %s\n%s", command.c_str(), kUsage);
    return 2;
}
