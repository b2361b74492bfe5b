#pragma once
// The expat driver shared by the SAX parser and the plist reader.
#include <cstddef>

#include "engine/platform/sax_parser.h"

namespace engine::detail {

struct XmlEventOptions {
  const char* encoding = "UTF-8";
  // The plist reader needs the exact text of a value, blank or not.
  bool keepWhitespaceText = false;
  // Where the failure log line says the document came from ("" for a buffer).
  const char* source = "";
};

// Feeds the document to expat in chunks and forwards its events to the delegate. False
// (with one log line) for an empty document or any XML error.
bool parseXml(const char* xml, size_t len, SaxDelegate* delegate, void* ctx, const XmlEventOptions& options);

}  // namespace engine::detail
