#include "base/error_reporter.hpp"

#include <limits>

#include "base/cp932.hpp"
#include "base/error_codes.hpp"
#include "base/text_format.hpp"

namespace qalen {
namespace {

constexpr const char* kErrorTextFileName = "qvbin\\qve.qbn";

}  // namespace

EngineErrorReporter::EngineErrorReporter(MessageSink& sink, std::uint8_t& errorStop)
    : sink_(sink), errorStop_(errorStop) {}

bool EngineErrorReporter::loadErrorTexts(ByteSpan image) {
    std::optional<ErrorTextTable> table = ErrorTextTable::parse(image);
    if (!table) {
        reportWithoutLocation(error_code::kFileUnreadable, {std::string(kErrorTextFileName)}, true);
        return false;
    }
    table_ = std::move(*table);
    return true;
}

const std::string& EngineErrorReporter::textOf(int code) const {
    if (const std::string* text = builtIn_.find(code)) return *text;
    if (const std::string* text = table_.find(code)) return *text;
    return builtIn_.fallback();
}

void EngineErrorReporter::report(int code, const std::vector<ErrorArg>& args, bool stop) {
    compose(code, args, stop, true);
}

void EngineErrorReporter::reportWithoutLocation(int code, const std::vector<ErrorArg>& args, bool stop) {
    compose(code, args, stop, false);
}

void EngineErrorReporter::compose(int code, const std::vector<ErrorArg>& args, bool stop, bool located) {
    lastFile_.clear();
    lastLine_ = 1;

    // The library notices are long and must reach the reader whole; every other text keeps to the limit.
    std::size_t limit =
        code == error_code::kLibraryNotice ? std::numeric_limits<std::size_t>::max() / 2 : kMaxTextBytes;
    ReportedError error;
    error.code = code;
    error.stop = stop;
    std::optional<ScriptLocation> where = located && location_ ? location_->currentLocation() : std::nullopt;
    if (where) {
        // The header is formatted on its own and put before the text as it stands, so a '%' in a file name is
        // never read as a conversion. It gets room for one character beyond the limit: a header too long on
        // its own is then cut below with the whole text, as any over-long text is, and keeps no message.
        const std::vector<FormatArg> headerArgs = {where->file, std::int64_t{where->line}};
        error.text = formatText(builtIn_.locationHeader(), headerArgs, limit + 2);
        error.file = where->file;
        error.line = where->line;
        lastFile_ = where->file;
        lastLine_ = where->line;
    }
    error.text += formatText(textOf(code), args, limit);
    error.text.resize(cp932::fitLength(error.text, limit));

    errorStop_ = stop ? 1 : 0;
    error.showDialog = !dialogShown_;
    error.dialogTitle = dialogTitle_;
    dialogShown_ = true;
    sink_.numberedError(error);
}

}  // namespace qalen
