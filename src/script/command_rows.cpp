/*
 * Checks the command rows at compile time and expands a row's compact argument list into one
 * indexed by argument id. The static_asserts turn a malformed row into a build error.
 * expandArguments walks the same parsed items and fills the gaps with placeholders.
 */
#include "script/command_rows.hpp"

#include "script/check_kinds.hpp"

namespace qalen {
namespace {

// A row fails when its id differs from its position, when its name is empty or repeats an earlier
// name, or when a check kind lies beyond kCheckKinds.
constexpr bool rowsAreWellFormed() {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        if (row.id != i || row.name.empty()) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kCommandRows[j].name == row.name) return false;
        bool kindsKnown = true;
        command_rows_detail::forEachItem(row.arguments, [&](const ArgumentItem& item) {
            if (item.checkKind >= kCheckKindCount) kindsKnown = false;
        });
        if (!kindsKnown) return false;
    }
    return true;
}
static_assert(kCommandCount == 121);
static_assert(rowsAreWellFormed(), "command rows: ids in order, unique names, known check kinds");

}  // namespace

std::string placeholderArgumentName(int id) {
    return "arg" + std::to_string(id);
}

std::vector<CatalogueArgument> expandArguments(const CommandRow& row) {
    std::vector<CatalogueArgument> args;
    auto place = [&args](int id, CatalogueArgument argument) {
        // Grows the list with placeholders up to id, so a later item may also fill an id below the
        // current size. Example: items 0 and 3 leave arg1 and arg2 between them.
        while (static_cast<int>(args.size()) <= id)
            args.push_back({placeholderArgumentName(static_cast<int>(args.size()))});
        args[static_cast<std::size_t>(id)] = std::move(argument);
    };
    command_rows_detail::forEachItem(row.arguments, [&](const ArgumentItem& item) {
        for (int id = item.firstId; id <= item.lastId; ++id) {
            std::string name(item.name);
            // Example: 6..10=operand@1 gives operand1 at id 6 through operand5 at id 10.
            if (item.firstNumber >= 0) name += std::to_string(item.firstNumber + (id - item.firstId));
            place(id, {std::move(name), item.type, item.checkKind});
        }
    });
    return args;
}

}  // namespace qalen
