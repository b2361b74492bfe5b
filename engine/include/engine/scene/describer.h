#pragma once
// Collects the interesting state a node reports about itself for tree dumps: each class adds its
// own fields after the common ones (a label its text and font, a sprite its frame).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Describer {
 public:
  struct Field {
    std::string key;
    nlohmann::json value;
    bool raw = false;  // printed as it stands instead of quoted
  };

  // Text is printed quoted and escaped: key="value".
  void text(std::string key, std::string_view value);
  // Numbers and booleans: key=value.
  void number(std::string key, double value);
  void flag(std::string key, bool value);
  // Preformatted, unquoted: key=value (for example font=ttf:fonts/a.ttf@40).
  void raw(std::string key, std::string value);

  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

}  // namespace engine
