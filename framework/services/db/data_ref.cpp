#include "framework/services/db/data_ref.h"

namespace zorva {

DataRef* DataRef::copy(const void* bytes, int count) {
  engine::Data data;
  if (bytes && count > 0) data = engine::Data(static_cast<const uint8_t*>(bytes), static_cast<size_t>(count));
  auto* ref = new DataRef(std::move(data));
  ref->autorelease();
  return ref;
}

}  // namespace zorva
