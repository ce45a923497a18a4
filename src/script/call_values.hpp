// The values that travel with a call and with a thread start, as system variables 53..69 show them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qalen {

inline constexpr std::size_t kMaxCallValues = 16;  // per kind

// The parameters a routine received, or the values returned to it. Value k (1-based) is at index k - 1; a
// value that was not given reads 0 or an empty text.
struct CallValues {
    std::array<std::int64_t, kMaxCallValues> integers{};
    std::array<double, kMaxCallValues> doubles{};
    std::array<std::string, kMaxCallValues> texts{};
    std::array<bool, kMaxCallValues> integerGiven{};
    std::array<bool, kMaxCallValues> doubleGiven{};
    std::array<bool, kMaxCallValues> textGiven{};
    std::uint8_t integerCount = 0;
    std::uint8_t doubleCount = 0;
    std::uint8_t textCount = 0;
};

// The values a thread was started with (the thread command sets 1..10 of each kind).
struct ThreadParameters {
    std::array<std::int64_t, kMaxCallValues> integers{};
    std::array<double, kMaxCallValues> doubles{};
    std::array<std::string, kMaxCallValues> texts{};
};

}  // namespace qalen
