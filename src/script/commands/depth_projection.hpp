// The depth projection: a screen position and a pair of scales from the values of two script arrays, an
// integer array I and a double array D, in which a difference of depth values acts through a power of two
// (every 100 units halve or double the factor).
//
// The results are the same bit for bit on every build: the operations run in the written order, multiply-adds
// are never fused, and the powers of two come from numeric::powerOfTwo rather than the C library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "script/command_rows.hpp"
#include "script/variables.hpp"

namespace qalen::commands {

// Argument ids of the command: references to the two arrays (only their variable numbers are used).
inline constexpr std::uint8_t kDepthIntegerArrayId = argumentId("depth", "ints");
inline constexpr std::uint8_t kDepthDoubleArrayId = argumentId("depth", "doubles");

// How many leading elements of each array the projection reads; elements the array does not have read as 0.
inline constexpr std::size_t kDepthIntegerInputs = 8;  // I[0..7]
inline constexpr std::size_t kDepthDoubleInputs = 31;  // D[0..30]

// Where the four results go in D; each is stored only when D has that element.
inline constexpr std::size_t kDepthResultX = 31;
inline constexpr std::size_t kDepthResultY = 32;
inline constexpr std::size_t kDepthResultScaleX = 33;
inline constexpr std::size_t kDepthResultScaleY = 34;

struct DepthInputs {
    std::array<std::int64_t, kDepthIntegerInputs> i{};
    std::array<double, kDepthDoubleInputs> d{};
};

struct DepthProjection {
    double x = 0.0;
    double y = 0.0;
    double scaleX = 0.0;
    double scaleY = 0.0;
};

DepthProjection projectDepth(const DepthInputs& inputs);

// The command's work: reads I and D (the variables numbered `integerArray` and `doubleArray`) through the
// variables' readers, an integer and a double reader respectively, so system variables are computed and a
// variable of the other number kind is converted; projects; and stores each result into its element of D
// when D has it. A text D reports 101140 for each result it has an element for. Always 0.
int runDepthProjection(Variables& vars, std::uint32_t integerArray, std::uint32_t doubleArray);

}  // namespace qalen::commands
