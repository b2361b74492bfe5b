#pragma once
// The engine's shared 32-bit Mersenne Twister. Production seeds it once from the system;
// tests seed a fixed value so every draw repeats.
#include <cstdint>
#include <random>
#include <type_traits>

namespace engine::random {

std::mt19937& engine();
void seed(uint32_t value);
// Seeds from std::random_device (done once at start-up in production).
void seedFromSystem();

// Inclusive range for integers, [lo, hi) for floating point.
template <class T>
T between(T lo, T hi) {
  if constexpr (std::is_integral_v<T>) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<T>(lo, hi)(engine());
  } else {
    if (!(lo < hi)) return lo;
    return std::uniform_real_distribution<T>(lo, hi)(engine());
  }
}

inline float rand01() { return between<float>(0.f, 1.f); }

}  // namespace engine::random
