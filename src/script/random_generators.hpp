// The engine's two random generators. Each is an object with its own seeded state (the engine owns one of
// each), so two engines in one process, or a test, never share a sequence.
#pragma once

#include <cstdint>
#include <random>

namespace qalen {

// The C run-time library's rand(): a linear congruential generator whose results, 0..32767, are bits 16..30
// of the state. The pixel shuffle of the image operations draws from it, and games may rely on its sequence.
class CRuntimeRandom {
  public:
    static constexpr int kMax = 0x7FFF;

    // The C run-time starts from seed 1 until srand() is called.
    explicit CRuntimeRandom(std::uint32_t seed = 1) : state_(seed) {}
    void seed(std::uint32_t seed) { state_ = seed; }
    int next() {
        state_ = state_ * 214013u + 2531011u;  // unsigned: wraps modulo 2^32
        return static_cast<int>((state_ >> 16) & kMax);
    }

  private:
    std::uint32_t state_;
};

// MT19937, the 32-bit Mersenne Twister; its seeding is the reference init_genrand, which the C++ standard
// fixes bit for bit. The math command's random numbers come from it.
class MersenneTwister {
  public:
    static constexpr std::uint32_t kDefaultSeed = 5489;

    explicit MersenneTwister(std::uint32_t seed = kDefaultSeed) : engine_(seed) {}
    void seed(std::uint32_t seed) { engine_.seed(seed); }
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

  private:
    std::mt19937 engine_;
};

}  // namespace qalen
