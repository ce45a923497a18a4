// The prepared arguments of the current instruction, shared by every command handler.
//
// Preparation walks the instruction's argument records in order (positions 1..A), maps each argument id to
// its position and turns the argument into a value by the value type the game's command definitions give it:
// numeric arguments are evaluated to a 64-bit integer with the evaluator their selector names and checked by
// their check kind; text arguments are evaluated into the position's text; raw arguments are left for the
// handler. The evaluator's variable report is kept per position, so a handler can store a result into the
// variable an argument named.
//
// A position that an instruction does not fill keeps what an earlier instruction left there: handlers read
// only positions the map gives them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_codes.hpp"
#include "script/script_image.hpp"
#include "script/variables.hpp"

namespace qalen {

class ScriptMachine;

struct ArgumentSlot {
    const ArgumentRecord* record = nullptr;
    std::int64_t value = 0;
    std::string text;  // the evaluated text of a text argument, at most 4095 bytes
    VariableRef report;
};

class ArgumentSlots {
  public:
    // Every argument id (one byte) has a map entry and every position (at most 255) a slot.
    static constexpr std::size_t kIds = 256;
    static constexpr std::size_t kPositions = 256;

    // 0 when the argument was not given, else its position (1-based).
    int position(std::uint32_t argumentId) const { return argumentId < kIds ? map_[argumentId] : 0; }
    bool has(std::uint32_t argumentId) const { return position(argumentId) != 0; }

    const ArgumentSlot& slot(int position) const { return slots_[static_cast<std::size_t>(position)]; }
    std::int64_t integer(int position) const { return slot(position).value; }
    std::string_view text(int position) const { return slot(position).text; }
    const ArgumentRecord& raw(int position) const { return *slot(position).record; }
    std::uint8_t extra(int position) const { return slot(position).record->extra; }
    const VariableRef& report(int position) const { return slot(position).report; }
    int count() const { return count_; }

    // The same by argument id, empty when the argument was not given.
    std::optional<std::int64_t> integerOf(std::uint32_t argumentId) const {
        const int p = position(argumentId);
        return p ? std::optional<std::int64_t>(integer(p)) : std::nullopt;
    }
    std::optional<std::string> textOf(std::uint32_t argumentId) const {
        const int p = position(argumentId);
        return p ? std::optional<std::string>(std::string(text(p))) : std::nullopt;
    }
    // The element a variable argument named (the evaluator's report of its expression).
    std::optional<VariableRef> reportOf(std::uint32_t argumentId) const {
        const int p = position(argumentId);
        return p ? std::optional<VariableRef>(report(p)) : std::nullopt;
    }
    // An object name (text argument `nameId`) followed by "." and the number of `numberId` when that is
    // given, as the layer, frame set and save commands name layers; empty when the name is not given.
    std::optional<std::string> numberedName(std::uint32_t nameId, std::uint32_t numberId) const {
        std::optional<std::string> name = textOf(nameId);
        if (name && has(numberId)) {
            name->push_back('.');
            name->append(std::to_string(integer(position(numberId))));
        }
        return name;
    }

  private:
    friend int prepareArguments(ScriptMachine& machine, bool standardTextEvaluator);
    void clearMap();

    std::array<std::uint8_t, kIds> map_{};
    std::array<ArgumentSlot, kPositions> slots_{};
    std::vector<std::uint8_t> mapped_;  // ids mapped by the last preparation, cleared by the next
    int count_ = 0;
};

// Prepares the current instruction's arguments. 0 = ready; -1 = an argument failed its check or its
// evaluation reported an error (already reported with the stop flag). The call command passes
// `standardTextEvaluator`: its text arguments then ignore the selector byte, which holds its label number.
int prepareArguments(ScriptMachine& machine, bool standardTextEvaluator = false);

// Values of a prepared argument as a handler needs them, whatever its value type: a raw argument is
// evaluated here with its own selector. `ok` becomes false when an evaluation reported an error.
std::int64_t argumentInteger(ScriptMachine& machine, int position, bool& ok);
double argumentDouble(ScriptMachine& machine, int position, bool& ok);
std::string argumentText(ScriptMachine& machine, int position, bool& ok);

// The check of a numeric argument against its check kind (0..28; other kinds accept everything). Reports the
// kind's error with the command and argument names and gives false.
bool checkArgumentValue(ScriptMachine& machine, const ArgumentRecord& record, std::int64_t value);

}  // namespace qalen
