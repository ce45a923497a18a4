// What a reader of a compiled file needs to report a problem: the file's data name and the error reporter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error_codes.hpp"
#include "base/error_report.hpp"

namespace qalen {

struct CompiledFileContext {
    std::string_view name;
    ErrorReporter& errors;

    // A file whose counts, lengths or offsets run past its end, or whose records cannot be what they claim,
    // is reported as unreadable (with the stop flag). Always false, so readers can `return
    // ctx.unreadable();`.
    bool unreadable() const { return fail(error_code::kFileUnreadable, {std::string(name)}); }
    bool fail(int code, const std::vector<ErrorArg>& args) const {
        errors.report(code, args, true);
        return false;
    }
};

}  // namespace qalen
