// Numbered errors: six-digit codes with arguments and a stop flag. Subsystems report through this interface;
// the engine's implementation looks the text up (built-in texts, then the game's qve.qbn), formats the
// arguments with the engine's typed formatter, prepends the location header and hands the result to the
// message sink.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "base/text_format.hpp"

namespace qalen {

// An argument of an error text: an integer, a double or a CP932 text (the formatter's argument type).
using ErrorArg = FormatArg;

class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void report(int code, const std::vector<ErrorArg>& args, bool stop) = 0;
    void report(int code, std::initializer_list<ErrorArg> args, bool stop) {
        report(code, std::vector<ErrorArg>(args), stop);
    }
    // The same without the location header (report() adds it while a script is running).
    virtual void reportWithoutLocation(int code, const std::vector<ErrorArg>& args, bool stop) {
        report(code, args, stop);
    }
    void reportWithoutLocation(int code, std::initializer_list<ErrorArg> args, bool stop) {
        reportWithoutLocation(code, std::vector<ErrorArg>(args), stop);
    }
};

}  // namespace qalen
