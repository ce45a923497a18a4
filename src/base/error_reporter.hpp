// The engine's numbered-error reporting.
//
// A report turns a code into its text (built-in texts first, then the game's qve.qbn table, else the fallback
// text), fills the text's conversions with the typed arguments, puts the location header before it while a
// script is running, and hands the result (at most 1023 bytes) to the message sink. The stop flag is stored
// into the engine's error-stop flag, not combined with it: a later report without the stop flag takes an
// earlier error stop back. Quits from other sources are kept in a flag of their own that reports never touch.
// The error dialog is shown for the first report of the process only; every report is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.hpp"
#include "base/error_report.hpp"
#include "base/error_texts.hpp"
#include "base/message_sink.hpp"

namespace qalen {

struct ScriptLocation {
    std::string file;  // source file name of the current thread's script (CP932)
    int line = 0;      // source line of the current instruction
};

// Implemented by the script machine: where scripts are executing right now.
class ScriptLocationProvider {
  public:
    virtual ~ScriptLocationProvider() = default;
    // Nullopt while the script list is not loaded or no thread is current.
    virtual std::optional<ScriptLocation> currentLocation() const = 0;
};

class EngineErrorReporter final : public ErrorReporter {
  public:
    static constexpr std::size_t kMaxTextBytes = 1023;

    // `errorStop` is the engine's stored stop flag of numbered errors (EngineGlobals' quitRequested).
    EngineErrorReporter(MessageSink& sink, std::uint8_t& errorStop);

    // Null: no script location is known (the default).
    void setLocationProvider(const ScriptLocationProvider* provider) { location_ = provider; }
    // Installs the game's error texts from a qve.qbn image. A damaged file reports error 104010 with the
    // file's name and the stop flag, and leaves the table as it was.
    bool loadErrorTexts(ByteSpan image);
    void setDialogTitle(std::string title) { dialogTitle_ = std::move(title); }

    using ErrorReporter::report;
    using ErrorReporter::reportWithoutLocation;
    void report(int code, const std::vector<ErrorArg>& args, bool stop) override;
    void reportWithoutLocation(int code, const std::vector<ErrorArg>& args, bool stop) override;

    // The unformatted text of a code.
    const std::string& textOf(int code) const;
    const BuiltInErrorTexts& builtInTexts() const { return builtIn_; }
    // The file and line of the last report when it had a location (for the dialog's Edit button): an empty
    // file and line 1 otherwise.
    const std::string& lastReportFile() const { return lastFile_; }
    int lastReportLine() const { return lastLine_; }
    bool dialogShown() const { return dialogShown_; }
    const std::string& dialogTitle() const { return dialogTitle_; }

  private:
    void compose(int code, const std::vector<ErrorArg>& args, bool stop, bool located);

    MessageSink& sink_;
    std::uint8_t& errorStop_;
    const ScriptLocationProvider* location_ = nullptr;
    BuiltInErrorTexts builtIn_;
    ErrorTextTable table_;
    std::string lastFile_;
    int lastLine_ = 1;
    bool dialogShown_ = false;
    std::string dialogTitle_ = "QA-LEN Debug Info.";
};

}  // namespace qalen
