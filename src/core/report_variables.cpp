/*
 * Turns the script machine's variable records into report entries. Each slot from
 * kFirstUserVariable up to the slot count is looked up. It is kept only when it holds integers,
 * doubles or texts, and is copied with its used dimensions and at most kReportValueLimit values.
 */
#include "core/report_variables.hpp"

#include <algorithm>

#include "script/system_variables.hpp"
#include "script/variables.hpp"

namespace qalen {

namespace {

template <class T>
std::vector<T> firstValues(const std::vector<T>& values, bool& truncated) {
    // Set before the copy so the writer can mark the entry; an array of exactly kReportValueLimit
    // values is not marked truncated.
    truncated = values.size() > kReportValueLimit;
    return std::vector<T>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(values.size(), kReportValueLimit)));
}

}  // namespace

std::vector<ReportVariable> reportVariables(const Variables& variables) {
    std::vector<ReportVariable> out;
    for (std::uint32_t number = kFirstUserVariable; number < variables.slotCount(); ++number) {
        const VariableRecord& record = *variables.find(number);
        ReportVariable v;
        v.number = number;
        switch (record.kind) {
            case ValueKind::Integer:
                v.kind = ReportVariable::Kind::Int;
                v.ints = firstValues(record.integers, v.truncated);
                break;
            case ValueKind::Double:
                v.kind = ReportVariable::Kind::Double;
                v.doubles = firstValues(record.doubles, v.truncated);
                break;
            case ValueKind::Text:
                v.kind = ReportVariable::Kind::Text;
                v.texts = firstValues(record.texts, v.truncated);
                break;
            default:
                continue;  // never defined
        }
        // Only the first dimCount entries of the record's dims are copied.
        v.dims.assign(record.dims.begin(), record.dims.begin() + record.dimCount);
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace qalen
