#pragma once
// A reference-counted holder of one copied byte buffer. Puzzle bytes travel in it between the
// network, the databases (bound as a BLOB) and the level loader.
#include <cstdint>

#include "engine/base/data.h"
#include "engine/base/ref.h"

namespace zorva {

class DataRef : public engine::Ref {
 public:
  // A new holder of a copy of `count` bytes, autoreleased: it lives until the end of the current
  // frame unless someone retains it. A null pointer or a count below 1 gives an empty buffer.
  static DataRef* copy(const void* bytes, int count);

  const uint8_t* bytes() const { return data_.bytes(); }
  int size() const { return static_cast<int>(data_.size()); }
  const engine::Data& data() const { return data_; }

 private:
  explicit DataRef(engine::Data data) : data_(std::move(data)) {}
  engine::Data data_;
};

}  // namespace zorva
