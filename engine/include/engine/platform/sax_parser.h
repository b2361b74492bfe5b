#pragma once
// An event-driven XML reader. The delegate sees element starts (attributes in document order
// as name, value pairs ending with nullptr), element ends and text. Text between two element
// events arrives once, joined (entities decoded, CDATA sections included, comments skipped),
// and text made only of spaces, tabs, CRs and LFs is not reported at all.
#include <cstddef>
#include <string>

namespace engine {

class SaxDelegate {
 public:
  virtual ~SaxDelegate();
  // ctx is the SaxParser running the document.
  virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
  virtual void endElement(void* ctx, const char* name) = 0;
  virtual void textHandler(void* ctx, const char* text, size_t len) = 0;
};

class SaxParser {
 public:
  // The encoding documents are read in; it takes precedence over a document's own declaration.
  bool init(const char* encoding = "UTF-8");
  void setDelegate(SaxDelegate* delegate);
  // Reads the whole file through the file utilities. False for a missing or empty file and
  // for any XML error, even after some elements were reported.
  bool parse(const std::string& file);
  bool parse(const char* xml, size_t len);

 private:
  std::string encoding_ = "UTF-8";
  SaxDelegate* delegate_ = nullptr;
};

}  // namespace engine
