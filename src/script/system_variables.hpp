// The table of system variables: numbers 0..999, whose values the engine computes when a script reads them.
//
// Each number may have a reader per value kind (which one is used follows the kind the variable was defined
// with) and a writer for the few that scripts may assign. Subsystems fill in their own numbers when they
// start; a number reserved for a subsystem that has not done so yet is "pending": it reads 0 or an empty text
// and calls the unavailable notice, so a missing piece is visible instead of silently wrong. Numbers with no
// entry read 0 or an empty text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/operator_apply.hpp"

namespace qalen {

inline constexpr std::uint32_t kFirstUserVariable = 1000;

class SystemVariables {
  public:
    using IntegerReader = std::function<std::int64_t(std::int64_t element)>;
    using DoubleReader = std::function<double(std::int64_t element)>;
    using TextReader = std::function<void(std::int64_t element, std::string& out)>;
    using IntegerWriter = std::function<void(std::int64_t element, std::int64_t value)>;
    using DoubleWriter = std::function<void(std::int64_t element, double value)>;
    using TextWriter = std::function<void(std::int64_t element, std::string_view value)>;
    using UnavailableNotice = std::function<void(std::uint32_t number, std::string_view owner)>;

    // Which assignment operators a writer takes: bit n stands for AssignOperator n.
    static constexpr std::uint16_t kAllOperators = 0x1FF;
    static constexpr std::uint16_t kArithmeticOperators = 0x1F;  // = += -= *= /=
    static constexpr std::uint16_t kTextOperators = 0x3;         // = +=

    SystemVariables();

    // Installs the reader (and optional writer) of one kind for a number below 1000; clears its pending mark.
    void defineInteger(std::uint32_t number, IntegerReader reader, IntegerWriter writer = {},
                       std::uint16_t writeOperators = kAllOperators);
    void defineDouble(std::uint32_t number, DoubleReader reader, DoubleWriter writer = {},
                      std::uint16_t writeOperators = kArithmeticOperators);
    void defineText(std::uint32_t number, TextReader reader, TextWriter writer = {});
    // Reserves a number for a subsystem (`owner`, for the notice) that will define it later.
    void definePending(std::uint32_t number, std::string_view owner);
    void setUnavailableNotice(UnavailableNotice notice) { notice_ = std::move(notice); }

    std::int64_t readInteger(std::uint32_t number, std::int64_t element) const;
    double readDouble(std::uint32_t number, std::int64_t element) const;
    void readText(std::uint32_t number, std::int64_t element, std::string& out) const;

    // The writer that takes an assignment with `op`, or null when the number is read-only for it.
    const IntegerWriter* integerWriter(std::uint32_t number, AssignOperator op) const;
    const DoubleWriter* doubleWriter(std::uint32_t number, AssignOperator op) const;
    const TextWriter* textWriter(std::uint32_t number, AssignOperator op) const;

    bool isPending(std::uint32_t number) const;

  private:
    struct Entry {
        IntegerReader readInteger;
        DoubleReader readDouble;
        TextReader readText;
        IntegerWriter writeInteger;
        DoubleWriter writeDouble;
        TextWriter writeText;
        std::uint16_t integerOperators = 0;
        std::uint16_t doubleOperators = 0;
        std::string pendingOwner;  // empty unless pending
    };
    const Entry* entry(std::uint32_t number) const;
    Entry* entry(std::uint32_t number);
    void noticeIfPending(const Entry& e, std::uint32_t number) const;

    std::vector<Entry> entries_;
    UnavailableNotice notice_;
};

}  // namespace qalen
