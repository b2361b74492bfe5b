#include "engine/base/data.h"

#include <cstdlib>

namespace engine {

Data::Data(const uint8_t* bytes, size_t size) {
  if (bytes && size) bytes_.assign(bytes, bytes + size);
}

Data::Data(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

Data Data::fromString(std::string_view text) {
  return Data(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

Data Data::adopt(uint8_t* bytes, size_t size) {
  Data d(bytes, size);
  std::free(bytes);
  return d;
}

}  // namespace engine
