#pragma once
// The one source of every random draw of play. Production hands in the engine's shared
// generator; tests and replays own a generator seeded with a fixed value, so a level played
// from the same seed and the same taps repeats exactly.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class RandomSource {
 public:
  // Owns a generator started from the seed.
  explicit RandomSource(uint32_t seed) : own_(seed), gen_(&own_) {}
  // Draws from a generator owned elsewhere (the engine's shared one in production).
  explicit RandomSource(std::mt19937& shared) : gen_(&shared) {}
  RandomSource(const RandomSource&) = delete;
  RandomSource& operator=(const RandomSource&) = delete;

  void seed(uint32_t value) { gen_->seed(value); }

  // A uniform integer in [lo, hi], both ends included (the ends are swapped when reversed).
  int between(int lo, int hi) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(*gen_);
  }

  // A uniform real number in [lo, hi); lo when the range is empty.
  float between(float lo, float hi) {
    if (!(lo < hi)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(*gen_);
  }

  // Forward exchange shuffle: for i = 0 .. n - 2, swap i with i + d, d uniform in [0, n - 1 - i].
  template <class T>
  void shuffle(std::vector<T>& v) {
    if (v.size() < 2) return;
    const int n = static_cast<int>(v.size());
    for (int i = 0; i + 1 < n; ++i) {
      const int d = between(0, n - 1 - i);
      if (d != 0) std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(i + d)]);
    }
  }

  std::mt19937& generator() { return *gen_; }

 private:
  std::mt19937 own_;
  std::mt19937* gen_;
};
