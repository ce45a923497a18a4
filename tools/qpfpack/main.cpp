// qpfpack command line: create, list, extract, verify and repair .qpf packs, and append a pack to the engine.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/tool_options.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "qpfpack/commands.hpp"

namespace qalen::tools {
// Supplies the text printed for --version.
const char* qpfpackVersion();
}

namespace {

using namespace qalen;
using namespace qalen::tools::qpfpack;

// Printed with the data-key option help for --help, and after every usage error.
constexpr const char* kUsage =
    "usage: qpfpack [options] COMMAND ...\n"
    "  create FOLDER -o PACK [--method auto|zlib|stored] [--level 0-9] [--no-recovery]\n"
    "                             pack every file under FOLDER (names relative to it, lower-cased)\n"
    "  list PACK                  one line per entry: method, size, stored size, type, name\n"
    "  extract PACK [-o FOLDER] [NAME...]\n"
    "                             write the entries (all, or those named) under FOLDER (default .)\n"
    "  verify PACK [--repair OUT] check checksums and streams; write a repaired copy to OUT\n"
    "  append ENGINE PACK -o OUTPUT [--screen-saver]\n"
    "                             make a single-file game: the engine with the pack behind it\n"
    "options:\n"
    "  -q, --quiet                no progress bar\n";

// A progress bar on stderr for long work (16 MiB or more), redrawn when the percentage changes.
class ProgressBar {
  public:
    // Nothing is drawn when the total is below 16 MiB. Otherwise the bar is redrawn only when the
    // whole percent changes: 30 MiB of 64 MiB gives 46%, which fills 18 of the 40 columns. The
    // '\r' makes each draw overwrite the last.
    void update(std::uint64_t done, std::uint64_t total) {
        if (total < (std::uint64_t{16} << 20)) return;
        int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == shown_) return;
        shown_ = percent;
        std::string bar(40, ' ');
        for (int i = 0; i < percent * 40 / 100; ++i) bar[i] = '#';
        std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
        std::fflush(stderr);
    }
    // The closing newline is written only if a bar was drawn, so later output starts on a fresh
    // line.
    ~ProgressBar() {
        if (shown_ >= 0) std::fputc('\n', stderr);
    }

  private:
    // -1 means no bar has been drawn yet.
    int shown_ = -1;
};

// Removes `flag` and its value from args; empty when absent.
std::optional<std::string> takeValue(std::vector<std::string>& args, const std::string& flag, bool& bad) {
    // Only the first occurrence is removed; a repeated flag stays in args. A flag given as the
    // last argument sets `bad`.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != flag) continue;
        if (i + 1 >= args.size()) {
            bad = true;
            return std::nullopt;
        }
        std::string value = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return value;
    }
    return std::nullopt;
}

// Removes only the first occurrence of the flag.
bool takeFlag(std::vector<std::string>& args, const std::string& flag) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// Usage errors exit with 2, which keeps them apart from the commands' failure status of 1.
int usageError(const std::string& problem) {
    std::cerr << "qpfpack: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the usage is printed and the exit status is 2; --help or -h exits with 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage << tools::kDataKeyOptionsHelp;
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << tools::qpfpackVersion() << "\n";
        return 0;
    }
    DataKeys keys;
    // The key options, -q and -o are removed from anywhere in args before the command word is
    // read, so they may come before or after it.
    if (std::string problem = tools::takeDataKeyOptions(args, keys); !problem.empty())
        return usageError(problem);
    // The bitwise | runs both calls, so both spellings are removed even when the first is found.
    bool quiet = takeFlag(args, "-q") | takeFlag(args, "--quiet");
    bool bad = false;
    // -o is taken for every command; list and verify reject it, and extract defaults to ".".
    auto output = takeValue(args, "-o", bad);
    if (bad) return usageError("-o needs a value");
    if (args.empty()) return usageError("no command");
    std::string command = args[0];
    args.erase(args.begin());

    platform::PosixFileSystem fs;
    data::SupportLibraries libraries = data::linkedSupportLibraries();
    ProgressBar bar;
    Console console{std::cout, std::cerr, nullptr};
    // With -q, progress stays null, and the commands skip progress reporting.
    if (!quiet)
        console.progress = [&bar](std::uint64_t done, std::uint64_t total) { bar.update(done, total); };

    if (command == "create") {
        CreateOptions options;
        // Both values are taken before `bad` is checked, so a missing value for either gives the
        // same message.
        auto method = takeValue(args, "--method", bad);
        auto level = takeValue(args, "--level", bad);
        options.recovery = !takeFlag(args, "--no-recovery");
        if (bad) return usageError("an option needs a value");
        if (method) {
            if (*method == "auto")
                options.method = Method::Auto;
            else if (*method == "zlib")
                options.method = Method::Zlib;
            else if (*method == "stored")
                options.method = Method::Stored;
            else
                return usageError("unknown method " + *method);
        }
        if (level) {
            // The whole string must parse and fall within 0 to 9, so "9x" and "10" are both
            // rejected.
            auto [end, ec] = std::from_chars(level->data(), level->data() + level->size(), options.level);
            if (ec != std::errc() || end != level->data() + level->size() || options.level < 0 ||
                options.level > 9)
                return usageError("bad level " + *level);
        }
        if (args.size() != 1 || !output) return usageError("create needs FOLDER and -o PACK");
        return createPack(fs, HostPath(args[0]), HostPath(*output), keys, libraries, options, console);
    }
    if (command == "list") {
        if (args.size() != 1 || output) return usageError("list needs PACK");
        return listPack(fs, HostPath(args[0]), keys, console);
    }
    if (command == "extract") {
        if (args.empty()) return usageError("extract needs PACK");
        // Everything after PACK names an entry; with no names, every entry is extracted.
        std::vector<std::string> names(args.begin() + 1, args.end());
        return extractPack(fs, HostPath(args[0]), HostPath(output.value_or(".")), keys, libraries, names,
                           console);
    }
    if (command == "verify") {
        auto repair = takeValue(args, "--repair", bad);
        if (bad || args.size() != 1 || output) return usageError("verify needs PACK [--repair OUT]");
        std::optional<HostPath> copy;
        if (repair) copy = HostPath(*repair);
        return verifyPack(fs, HostPath(args[0]), keys, libraries, copy, console);
    }
    if (command == "append") {
        bool screenSaver = takeFlag(args, "--screen-saver");
        // --screen-saver has already been removed, so exactly ENGINE and PACK must remain.
        if (args.size() != 2 || !output) return usageError("append needs ENGINE PACK -o OUTPUT");
        return appendPack(fs, HostPath(args[0]), HostPath(args[1]), HostPath(*output), screenSaver, console);
    }
    return usageError("unknown command " + command);
}
