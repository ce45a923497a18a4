/*
 * Serialises a RunReport to JSON by hand into one string. runReportJson writes the frame count and
 * the end reason, then three arrays through appendArray, each element built by a small appender
 * for errors, messages or variables. Texts go from CP932 to UTF-8 and then through the JSON string
 * escaper, while integers and doubles use std::to_chars. writeRunReport hands the finished bytes
 * to the file system's atomic write and turns a failure into an error text.
 */
#include "core/run_report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/cp932.hpp"

namespace qalen {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : utf8) {
        auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    out += "\\u00";
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void appendText(std::string& out, const std::string& cp932Text) {
    appendJsonString(out, cp932::toUtf8(cp932Text));
}

template <typename Integer>
void appendInteger(std::string& out, Integer value) {
    // 24 characters hold any 64-bit integer, which is at most 20 characters with the sign, so the
    // error code of to_chars is not checked.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void appendDouble(std::string& out, double value) {
    if (std::isnan(value)) {
        // JSON has no literals for NaN or infinity, so these are written as strings.
        out += "\"nan\"";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    // The shortest text that reads back as the same double; ".0" keeps whole numbers recognisable as doubles.
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out += text;
    // Whole numbers gain ".0": 3.0 prints as "3" and is written 3.0. 1e+20 already has an 'e' and
    // 0.5 a '.', so neither changes.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

const char* kindName(ReportVariable::Kind kind) {
    switch (kind) {
        case ReportVariable::Kind::Int:
            return "int";
        case ReportVariable::Kind::Double:
            return "double";
        case ReportVariable::Kind::Text:
            return "text";
    }
    // Reached only by a value outside the enum, which is written as int.
    return "int";
}

template <typename T, typename Append>
std::size_t appendValues(std::string& out, const std::vector<T>& values, Append append) {
    // Lists at most kReportValueLimit values but returns the full size, so the caller can tell
    // that some were left out.
    std::size_t count = std::min(values.size(), kReportValueLimit);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        append(out, values[i]);
    }
    return values.size();
}

void appendVariable(std::string& out, const ReportVariable& v) {
    out += "{ \"number\": ";
    appendInteger(out, v.number);
    out += ", \"kind\": \"";
    out += kindName(v.kind);
    out += "\", \"dims\": [";
    for (std::size_t i = 0; i < v.dims.size(); ++i) {
        if (i) out += ", ";
        appendInteger(out, v.dims[i]);
    }
    out += "], \"values\": [";
    std::size_t total = 0;
    switch (v.kind) {
        case ReportVariable::Kind::Int:
            total = appendValues(out, v.ints, [](std::string& o, std::int64_t x) { appendInteger(o, x); });
            break;
        case ReportVariable::Kind::Double:
            total = appendValues(out, v.doubles, appendDouble);
            break;
        case ReportVariable::Kind::Text:
            total = appendValues(out, v.texts, appendText);
            break;
    }
    out += "]";
    // Marked when the filler cut the values itself or when more than the limit reached the writer;
    // for example, 5000 values list 4096 and add the flag.
    if (v.truncated || total > kReportValueLimit) out += ", \"truncated\": true";
    out += " }";
}

// Writes `items` as a JSON array, one element a line.
template <typename T, typename Append>
void appendArray(std::string& out, const char* key, const std::vector<T>& items, Append append) {
    out += "  \"";
    out += key;
    out += "\": [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each element goes on its own line indented four spaces; an empty array closes at once as
        // "[]".
        out += i ? ",\n    " : "\n    ";
        append(out, items[i]);
    }
    out += items.empty() ? "]" : "\n  ]";
}

}  // namespace

const char* runEndName(RunEnd end) {
    switch (end) {
        case RunEnd::Frames:
            return "frames";
        case RunEnd::Quit:
            return "quit";
        case RunEnd::Error:
            return "error";
        case RunEnd::Closed:
            return "closed";
    }
    return "frames";
}

std::string runReportJson(const RunReport& report) {
    std::string out;
    // 4096 is only an initial reservation; the string grows beyond it as needed.
    out.reserve(4096);
    out += "{\n  \"frames\": ";
    appendInteger(out, report.frames);
    out += ",\n  \"ended\": \"";
    out += runEndName(report.ended);
    out += "\",\n";
    appendArray(out, "errors", report.errors, [](std::string& o, const ReportedError& e) {
        o += "{ \"code\": ";
        appendInteger(o, e.code);
        o += ", \"text\": ";
        appendText(o, e.text);
        o += ", \"stop\": ";
        o += e.stop ? "true" : "false";
        // File and line are written only when the error names a file.
        if (!e.file.empty()) {
            o += ", \"file\": ";
            appendText(o, e.file);
            o += ", \"line\": ";
            appendInteger(o, e.line);
        }
        o += " }";
    });
    out += ",\n";
    appendArray(out, "messages", report.messages, [](std::string& o, const ShownMessage& m) {
        o += "{ \"caption\": ";
        appendText(o, m.caption);
        o += ", \"text\": ";
        appendText(o, m.text);
        o += " }";
    });
    out += ",\n";
    appendArray(out, "variables", report.variables, appendVariable);
    out += "\n}\n";
    return out;
}

bool writeRunReport(platform::FileSystem& fileSystem, const HostPath& path, const RunReport& report,
                    std::string& error) {
    std::string json = runReportJson(report);
    platform::FsError result = fileSystem.writeFileAtomic(
        path, ByteSpan(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    if (result == platform::FsError::None) return true;
    // On failure the error text names the path and the file system's description of the result.
    error = "could not write the run report " + path.native() + ": " + platform::describe(result);
    return false;
}

}  // namespace qalen
