#pragma once
// A printf-like formatter for patterns that come from data: translated texts ("LEVEL %d",
// "%1$02dd %2$02dh"), server messages and downloaded event texts. Such a pattern is never
// handed to printf as a format. The call site says which values it has, by their types; a
// conversion is substituted only when it asks for a value of the type the call site gave at
// that position, and a pattern that asks for anything else does not fit.
//
// Grammar of a conversion: '%' [n '$'] [flags "-+ #0"] [width] ['.' [precision]]
// [length "hh" "h" "l" "ll" "j" "z" "t" "L"] conversion, with
//   d i u o x X c  for an integer value,
//   f F e E g G a A  for a floating-point value,
//   s  for a text,
//   %%  for one percent sign (nothing else between the two).
// Either every conversion is numbered ("%2$s %1$d") or none is; numbers start at 1. Width and
// precision are at most 99; '*' is not accepted; '#' only with o, x, X and the floating-point
// conversions, '0' not with s or c, and no precision with c. Length letters are accepted and
// ignored, since the value's real type is known. Values the pattern does not use are allowed.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorva {

class FormatArg {
 public:
  FormatArg(int v) : value_(static_cast<long long>(v)) {}
  FormatArg(long v) : value_(static_cast<long long>(v)) {}
  FormatArg(long long v) : value_(v) {}
  FormatArg(unsigned v) : value_(static_cast<long long>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<long long>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<long long>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  FormatArg(std::string v) : value_(std::move(v)) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}

  using Value = std::variant<long long, double, std::string>;
  const Value& value() const { return value_; }

 private:
  Value value_;
};

using FormatArgs = std::initializer_list<FormatArg>;

// The pattern with its conversions substituted, or nothing when it does not fit the values.
std::optional<std::string> checkedFormat(std::string_view pattern, FormatArgs args);
std::optional<std::string> checkedFormat(std::string_view pattern, const std::vector<FormatArg>& args);

}  // namespace zorva
