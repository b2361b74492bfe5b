// Runs arbitrary bytes through the SAX parser and the property-list reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/plist.h"
#include "engine/platform/sax_parser.h"

namespace {

// Checks the delegate's contract while the document runs: attribute lists are pairs ending
// with nullptr, text is never empty or blank, and every end matches an open element.
class Checker : public engine::SaxDelegate {
 public:
  void startElement(void*, const char* name, const char** atts) override {
    if (!name) __builtin_trap();
    size_t n = 0;
    while (atts && atts[n]) ++n;
    if (n % 2 != 0) __builtin_trap();
    ++depth_;
  }
  void endElement(void*, const char* name) override {
    if (!name || depth_ == 0) __builtin_trap();
    --depth_;
  }
  void textHandler(void*, const char* text, size_t len) override {
    if (len == 0) __builtin_trap();
    bool blank = true;
    for (size_t i = 0; i < len; ++i)
      if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') blank = false;
    if (blank) __builtin_trap();
  }

 private:
  size_t depth_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  engine::logcap::clear();
  Checker checker;
  engine::SaxParser parser;
  parser.init();
  parser.setDelegate(&checker);
  parser.parse(reinterpret_cast<const char*>(data), size);
  nlohmann::json value = engine::plist::readData(engine::Data(data, size));
  (void)value;
  return 0;
}
