// The registry read command: one text value of the emulated registry into an element. Only text values
// count as read; anything else (a missing key or value, another type, data longer than the 1024-byte buffer
// the value is read into) clears a text target to the empty text and a number target to 0.
#include <array>
#include <string_view>

#include "base/cp932.hpp"
#include "save/save_commands.hpp"
#include "script/result_store.hpp"

namespace qalen::save {

namespace {

constexpr std::size_t kValueBuffer = 1024;

// The roots a key path may start with, compared with their case.
constexpr std::array<std::string_view, 7> kRoots = {
    "HKEY_CLASSES_ROOT\\",     "HKEY_CURRENT_USER\\",   "HKEY_LOCAL_MACHINE\\", "HKEY_USERS\\",
    "HKEY_PERFORMANCE_DATA\\", "HKEY_CURRENT_CONFIG\\", "HKEY_DYN_DATA\\",
};
// Roots this system has nothing behind: every read of them fails.
constexpr std::array<std::string_view, 2> kRootsWithoutValues = {"HKEY_PERFORMANCE_DATA\\",
                                                                 "HKEY_DYN_DATA\\"};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text of a value as the 1024-byte buffer receives it; nullopt when it is no text or does not fit.
std::optional<std::string> textOf(const platform::RegistryValue& value) {
    using Type = platform::RegistryValue::Type;
    if (value.type != Type::String && value.type != Type::ExpandString) return std::nullopt;
    if (value.data.size() > kValueBuffer) return std::nullopt;
    // Stored texts may lack their terminator: the text ends at the first NUL or at the data's end.
    const std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size());
    return std::string(untilNul(bytes));
}

std::optional<std::string> readText(const RegistryReadRequest& request, platform::Registry* registry,
                                    const std::string& keyPath) {
    for (std::string_view root : kRootsWithoutValues)
        if (startsWith(keyPath, root)) return std::nullopt;
    if (registry == nullptr) return std::nullopt;
    std::optional<platform::RegistryValue> value = registry->read(keyPath, request.valueName.value_or(""));
    if (!value) return std::nullopt;
    return textOf(*value);
}

}  // namespace

int runRegistryRead(const RegistryReadRequest& request, platform::Registry* registry, Variables& variables) {
    if (!request.target) return 0;
    std::optional<std::string> text;
    if (request.keyPath) {
        const std::string keyPath = cp932::slashesToBackslashes(*request.keyPath);
        bool known = false;
        for (std::string_view root : kRoots) known = known || startsWith(keyPath, root);
        if (!known) return 0;
        text = readText(request, registry, keyPath);
    }
    const VariableRecord* target = variables.find(request.target->number);
    const bool textTarget = target && target->kind == ValueKind::Text;
    if (text) {
        if (textTarget) storeTextResult(variables, *request.target, *text);
    } else {
        clearResult(variables, *request.target);
    }
    return 0;
}

}  // namespace qalen::save
