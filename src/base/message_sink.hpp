// Where numbered errors and direct messages end up. Thread-safe.
//
// With a display the engine shows them in its own dialog (the platform's fallback box before any window
// exists); headless runs record each one, exactly as composed, for the run report and the tests, and print it
// to stderr. Texts and captions are engine text (CP932); the sink converts them at its boundary.
#pragma once

#include <cstdint>
#include <string>

namespace qalen {

struct ReportedError {
    int code = 0;
    std::string text;  // the whole composed text, location header included (CP932)
    bool stop = false;
    std::string file;  // source file name of the current script, empty when no script was current (CP932)
    int line = 0;
    // The error dialog is shown once per process: for the first report only. Later reports are recorded
    // alone.
    bool showDialog = false;
    std::string dialogTitle;  // CP932
};

struct ShownMessage {
    std::string caption;  // CP932
    std::string text;     // CP932
};

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void numberedError(const ReportedError& error) = 0;
    virtual void message(const ShownMessage& message) = 0;
};

}  // namespace qalen
