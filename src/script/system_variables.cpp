/*
 * Keeps one entry per number below 1000, holding optional readers and writers per value kind and a
 * pending owner. Define calls install handlers and clear the pending mark. Reads fall back to 0 or
 * an empty text, and raise the unavailable notice only for pending entries. Writer lookups filter
 * by an operator bit mask.
 */
#include "script/system_variables.hpp"

namespace qalen {

namespace {

// Bit n of the mask stands for AssignOperator n: with kTextOperators (0x3) only operators 0 and 1
// pass.
bool allows(std::uint16_t mask, AssignOperator op) {
    return (mask >> static_cast<unsigned>(op)) & 1u;
}

}  // namespace

// One default entry per number 0..999; numbers at or above 1000 find no entry, and every call
// ignores them.
SystemVariables::SystemVariables() : entries_(kFirstUserVariable) {}

const SystemVariables::Entry* SystemVariables::entry(std::uint32_t number) const {
    return number < entries_.size() ? &entries_[number] : nullptr;
}
SystemVariables::Entry* SystemVariables::entry(std::uint32_t number) {
    return number < entries_.size() ? &entries_[number] : nullptr;
}

void SystemVariables::defineInteger(std::uint32_t number, IntegerReader reader, IntegerWriter writer,
                                    std::uint16_t writeOperators) {
    if (Entry* e = entry(number)) {
        e->readInteger = std::move(reader);
        e->writeInteger = std::move(writer);
        // A missing writer leaves no operators, so a later writer lookup refuses every operator.
        e->integerOperators = e->writeInteger ? writeOperators : 0;
        e->pendingOwner.clear();
    }
}

void SystemVariables::defineDouble(std::uint32_t number, DoubleReader reader, DoubleWriter writer,
                                   std::uint16_t writeOperators) {
    if (Entry* e = entry(number)) {
        e->readDouble = std::move(reader);
        e->writeDouble = std::move(writer);
        e->doubleOperators = e->writeDouble ? writeOperators : 0;
        e->pendingOwner.clear();
    }
}

void SystemVariables::defineText(std::uint32_t number, TextReader reader, TextWriter writer) {
    if (Entry* e = entry(number)) {
        e->readText = std::move(reader);
        e->writeText = std::move(writer);
        e->pendingOwner.clear();
    }
}

void SystemVariables::definePending(std::uint32_t number, std::string_view owner) {
    // An empty owner is stored as "?" so the entry still counts as pending, since an empty owner
    // means not pending.
    if (Entry* e = entry(number)) e->pendingOwner.assign(owner.empty() ? std::string_view("?") : owner);
}

bool SystemVariables::isPending(std::uint32_t number) const {
    const Entry* e = entry(number);
    return e && !e->pendingOwner.empty();
}

void SystemVariables::noticeIfPending(const Entry& e, std::uint32_t number) const {
    if (!e.pendingOwner.empty() && notice_) notice_(number, e.pendingOwner);
}

std::int64_t SystemVariables::readInteger(std::uint32_t number, std::int64_t element) const {
    const Entry* e = entry(number);
    if (!e) return 0;
    // A defined reader wins; otherwise the value is 0, and the notice is raised only if the number
    // is pending and a notice is set.
    if (e->readInteger) return e->readInteger(element);
    noticeIfPending(*e, number);
    return 0;
}

double SystemVariables::readDouble(std::uint32_t number, std::int64_t element) const {
    const Entry* e = entry(number);
    if (!e) return 0.0;
    if (e->readDouble) return e->readDouble(element);
    noticeIfPending(*e, number);
    return 0.0;
}

void SystemVariables::readText(std::uint32_t number, std::int64_t element, std::string& out) const {
    // Out is cleared first, so every path without a text reader leaves it empty.
    out.clear();
    const Entry* e = entry(number);
    if (!e) return;
    if (e->readText) {
        e->readText(element, out);
        return;
    }
    noticeIfPending(*e, number);
}

const SystemVariables::IntegerWriter* SystemVariables::integerWriter(std::uint32_t number,
                                                                     AssignOperator op) const {
    const Entry* e = entry(number);
    return e && e->writeInteger && allows(e->integerOperators, op) ? &e->writeInteger : nullptr;
}

const SystemVariables::DoubleWriter* SystemVariables::doubleWriter(std::uint32_t number,
                                                                   AssignOperator op) const {
    const Entry* e = entry(number);
    return e && e->writeDouble && allows(e->doubleOperators, op) ? &e->writeDouble : nullptr;
}

const SystemVariables::TextWriter* SystemVariables::textWriter(std::uint32_t number,
                                                               AssignOperator op) const {
    const Entry* e = entry(number);
    // Text writers have no mask of their own: every one takes just the operators in
    // kTextOperators.
    return e && e->writeText && allows(kTextOperators, op) ? &e->writeText : nullptr;
}

}  // namespace qalen
