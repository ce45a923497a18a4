#include "qvasm/error_texts.hpp"

#include "base/error_codes.hpp"

namespace qalen::qvasm {

// Codes with a text built into the engine are not written: the built-in text would win anyway, and the engine
// reads only the first 256 records.
std::vector<std::pair<std::uint32_t, std::string>> defaultErrorTexts() {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const ErrorCodeEntry& entry : errorCatalogue())
        if (entry.source == ErrorTextSource::GameTable)
            out.emplace_back(static_cast<std::uint32_t>(entry.code), std::string(entry.text));
    return out;
}

}  // namespace qalen::qvasm
