#pragma once
// A uniform random permutation of a range, drawn from the engine's shared generator so that a
// seeded run repeats.
#include <iterator>
#include <random>
#include <utility>

#include "engine/base/random.h"

namespace zorva {

template <class RandomIt>
void shuffle(RandomIt first, RandomIt last) {
  using Diff = typename std::iterator_traits<RandomIt>::difference_type;
  const Diff n = std::distance(first, last);
  if (n < 2) return;
  auto& generator = engine::random::engine();
  for (Diff i = 0; i + 1 < n; ++i) {
    std::uniform_int_distribution<Diff> pick(0, n - 1 - i);
    const auto j = pick(generator);
    if (j != 0) std::iter_swap(first + i, first + i + j);
  }
}

}  // namespace zorva
