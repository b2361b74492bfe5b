#pragma once
// An immutable-by-convention byte buffer that owns its bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Data {
 public:
  Data() = default;
  Data(const uint8_t* bytes, size_t size);
  explicit Data(std::vector<uint8_t> bytes);
  static Data fromString(std::string_view text);
  // Takes ownership of a malloc'ed block.
  static Data adopt(uint8_t* bytes, size_t size);

  const uint8_t* bytes() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // A null buffer is one that holds nothing, which is how reads report failure.
  bool isNull() const { return bytes_.empty(); }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::vector<uint8_t>& vector() const { return bytes_; }
  bool operator==(const Data& o) const { return bytes_ == o.bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace engine
