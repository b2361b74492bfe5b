#include "engine/base/random.h"

namespace engine::random {

std::mt19937& engine() {
  static std::mt19937 e(5489u);
  return e;
}

void seed(uint32_t value) { engine().seed(value); }

void seedFromSystem() {
  std::random_device rd;
  engine().seed(rd());
}

}  // namespace engine::random
