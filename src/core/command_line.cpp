/*
 * Turns the argument list into RunOptions and provides the help text. Each argument is one of
 * three things: a game folder, a flag, or an option that takes a value. A value comes from
 * "--name=value" or from the following argument. takesValue decides which options need a value,
 * and applyValue checks the value and stores it. The first mistake stops parsing and leaves a
 * one-line explanation in the error string. "--" ends option parsing, and every argument after it
 * goes to the scripts unchanged.
 */
#include "core/command_line.hpp"

#include <charconv>
#include <limits>

#include "data/build_constants.hpp"
#include "platform/calendar.hpp"

namespace qalen {
namespace {

// Accepts only plain decimal digits that make up the whole text. For example, "12x" stops at 'x'
// and is rejected, and a value too large for 64 bits gives an error code. from_chars on an
// unsigned type also rejects a sign or leading space.
std::optional<std::uint64_t> parseCount(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Applies one option that takes a value. Returns an error text, or empty.
std::string applyValue(RunOptions& o, const std::string& name, const std::string& value) {
    // Applies one option that takes a value. It is reached only for names that takesValue lists,
    // so the final else branch is only a guard.
    if (name == "--frames") {
        auto n = parseCount(value);
        if (!n) return "--frames needs a whole number of frames, not '" + value + "'";
        o.frames = *n;
    } else if (name == "--screenshot") {
        o.screenshot = HostPath(value);
    } else if (name == "--report") {
        o.report = HostPath(value);
    } else if (name == "--audio-out") {
        o.audioOut = HostPath(value);
    } else if (name == "--text-out") {
        o.textOut = value;
    } else if (name == "--clock-start") {
        auto n = parseCount(value);
        if (!n) return "--clock-start needs a whole number of milliseconds, not '" + value + "'";
        o.clockStartMs = *n;
    } else if (name == "--date") {
        o.date = platform::parseIsoDateTime(value);
        if (!o.date)
            return "--date needs a date such as 2024-04-01 or 2024-04-01T12:30:00, not '" + value + "'";
    } else if (name == "--save-dir") {
        o.saveDir = HostPath(value);
    } else if (name == "--compiler") {
        o.compiler = HostPath(value);
    } else if (name == "--workers") {
        auto n = parseCount(value);
        if (!n || *n < 1 || *n > 4)
            return "--workers needs a number of worker threads from 1 to 4, not '" + value + "'";
        o.workers = static_cast<int>(*n);
    } else if (name == "--simd") {
        if (value != "scalar" && value != "sse2" && value != "avx2")
            return "--simd needs scalar, sse2 or avx2, not '" + value + "'";
        o.simd = value;
    } else if (name == "--script-key-text") {
        o.scriptKeyText = value;
    } else if (name == "--pack-name-key") {
        o.packNameKey = parsePackNameKey(value);
        if (!o.packNameKey) return "--pack-name-key needs a byte such as 0xC3 or 195, not '" + value + "'";
    } else if (name == "--pack-length-swaps") {
        o.packLengthSwaps = parsePackLengthSwaps(value);
        if (!o.packLengthSwaps)
            return "--pack-length-swaps needs hex index pairs such as 09:0B,0C:30, not '" + value + "'";
    } else {
        return "unknown option " + name;
    }
    // This check runs after the value has been stored, but any error makes parseCommandLine return
    // nullopt, so the stored value is discarded. Numeric and parsed options have already failed
    // above with their own message. For example, "--screenshot=" reaches this check and fails
    // here.
    if (value.empty() && name != "--script-key-text" && name != "--pack-length-swaps")
        return name + " needs a value";
    return {};
}

// Must list exactly the names that applyValue handles. A name missing here would fall through to
// the flag lookup and be reported as an unknown option.
bool takesValue(const std::string& name) {
    for (const char* n : {"--frames", "--screenshot", "--report", "--audio-out", "--text-out",
                          "--clock-start", "--date", "--save-dir", "--compiler", "--workers", "--simd",
                          "--script-key-text", "--pack-name-key", "--pack-length-swaps"})
        if (name == n) return true;
    return false;
}

}  // namespace

std::uint64_t RunOptions::frameLimit(bool headlessRun) const {
    // An explicit --frames value wins even in a window. Without one, a windowed run gets the
    // largest 64-bit count, which in practice means no limit.
    if (frames) return *frames;
    return headlessRun ? kDefaultHeadlessFrames : std::numeric_limits<std::uint64_t>::max();
}

std::optional<RunOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    bool haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Everything after "--" is copied as given, even arguments that look like options, and the
        // loop ends.
        if (arg == "--") {
            o.scriptArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // Both a lone "-" and any text not starting with '-' count as the game folder. Only one
        // folder is allowed.
        if (arg.size() < 2 || arg[0] != '-') {
            if (haveFolder) {
                error = "only one game folder can be given (got '" + o.gameFolder.native() + "' and '" + arg +
                        "'); put arguments for the scripts after --";
                return std::nullopt;
            }
            o.gameFolder = HostPath(arg);
            haveFolder = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only "--" options split at the first '=', so "--frames=30" gives the name "--frames" and
        // the value "30". A short form such as "-h=1" keeps its whole text as the name and is
        // reported as unknown.
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        if (takesValue(name)) {
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even if it starts with '-'. For example,
                // "--save-dir --headless" stores "--headless" as the folder.
                value = args[++i];
            } else {
                error = name + " needs a value";
                return std::nullopt;
            }
            error = applyValue(o, name, value);
            if (!error.empty()) return std::nullopt;
            continue;
        }
        // Repeating a flag is harmless, because each occurrence just sets it to true again.
        bool* flag = name == "--help" || name == "-h" ? &o.help
                     : name == "--version"            ? &o.version
                     : name == "--headless"           ? &o.headless
                     : name == "--fullscreen"         ? &o.fullScreen
                                                      : nullptr;
        if (!flag) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        // A flag written as "--headless=1" is rejected rather than silently ignoring the "=1".
        if (inlineValue) {
            error = name + " takes no value";
            return std::nullopt;
        }
        *flag = true;
    }
    // On success the caller's error string is cleared as well, so it never keeps text from an
    // earlier call.
    error.clear();
    return o;
}

std::string commandLineHelp() {
    std::string help =
        "usage: qalen [options] [GAME_FOLDER] [-- args for the scripts]\n"
        "\n"
        "Plays the game in GAME_FOLDER (default: the current folder). With a display (DISPLAY or "
        "WAYLAND_DISPLAY)\n"
        "the game runs in a window; with --headless, or when no display can be opened, it runs without one "
        "on a\n"
        "virtual clock, so a run repeats exactly. Arguments after -- are handed to the scripts.\n"
        "\n"
        "options:\n"
        "  --headless                 run without a window, sound device or real clock\n"
        "  --frames N                 stop after N frames (default 600 headless, no limit in a window)\n"
        "  --screenshot FILE.png      at the end, save the main window's picture as a PNG\n"
        "  --report FILE.json         at exit, write the run report: frames, how the run ended, every "
        "error,\n"
        "                             message and user variable\n"
        "  --audio-out FILE.wav       at exit, write everything the mixer produced as a 16-bit WAV\n"
        "  --text-out WHERE           each message the game completes, once, as UTF-8: WHERE is clipboard,\n"
        "                             stdout or a file (off by default)\n"
        "  --clock-start MS           headless: the clock's first reading in milliseconds (default 10000)\n"
        "  --date ISO                 headless: the local date and time at start, e.g. 2024-04-01T12:00:00\n"
        "                             (default 2024-04-01T12:00:00)\n"
        "  --fullscreen               start in full screen\n"
        "  --save-dir DIR             keep save data in DIR instead of the game's save folder\n"
        "  --workers N                draw with N worker threads (1 to 4; default: one per processor, at "
        "most 4)\n"
        "  --simd FORM                pixel kernels in the form scalar, sse2 or avx2 (default: the fastest "
        "the\n"
        "                             processor has; every form draws the same pixels)\n"
        "  --compiler CMD             the script compiler program for development runs (started directly, "
        "no\n"
        "                             shell)\n";
    // The data-key options' help lines go here, between the engine options and --help.
    help += kDataKeyOptionsHelp;
    help +=
        "  --help, -h                 show this help and exit\n"
        "  --version                  show the version and exit\n"
        "\n"
        "Options that take a value also accept --option=VALUE. Exit status: 0 when the run ended normally, 1 "
        "after\n"
        "an error that stopped the engine, 2 for a mistake on the command line or a game folder that does "
        "not\n"
        "exist, 3 when the report, the screenshot or the audio could not be written.\n";
    return help;
}

}  // namespace qalen
