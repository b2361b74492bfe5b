#include "engine/platform/sax_parser.h"

#include <expat.h>

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "xml_events.h"

namespace engine {

SaxDelegate::~SaxDelegate() = default;

namespace detail {

namespace {

// Documents are fed in chunks of this size; expat keeps its state across chunks.
constexpr size_t kChunk = 16 * 1024;

struct Session {
  SaxDelegate* delegate;
  void* ctx;
  bool keepWhitespace;
  std::string text;  // character data since the last element event
};

bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void flushText(Session& s) {
  if (s.text.empty()) return;
  if (s.delegate && (s.keepWhitespace || !blank(s.text))) s.delegate->textHandler(s.ctx, s.text.data(), s.text.size());
  s.text.clear();
}

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
  auto& s = *static_cast<Session*>(user);
  flushText(s);
  if (s.delegate) s.delegate->startElement(s.ctx, name, atts);
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
  auto& s = *static_cast<Session*>(user);
  flushText(s);
  if (s.delegate) s.delegate->endElement(s.ctx, name);
}

void XMLCALL onText(void* user, const XML_Char* text, int len) {
  auto& s = *static_cast<Session*>(user);
  if (len > 0) s.text.append(text, static_cast<size_t>(len));
}

}  // namespace

bool parseXml(const char* xml, size_t len, SaxDelegate* delegate, void* ctx, const XmlEventOptions& options) {
  if (!xml || len == 0) return false;
  XML_Parser parser = XML_ParserCreate(options.encoding && *options.encoding ? options.encoding : nullptr);
  if (!parser) {
    log("[SaxParser] cannot create the XML parser");
    return false;
  }
  Session session{delegate, ctx, options.keepWhitespaceText, {}};
  XML_SetUserData(parser, &session);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);

  bool ok = true;
  size_t offset = 0;
  while (ok) {
    const size_t chunk = std::min(kChunk, len - offset);
    const bool last = offset + chunk == len;
    if (XML_Parse(parser, xml + offset, static_cast<int>(chunk), last ? 1 : 0) == XML_STATUS_ERROR) ok = false;
    offset += chunk;
    if (last) break;
  }
  if (!ok) {
    const char* where = options.source && *options.source ? options.source : "buffer";
    log("[SaxParser] XML error in %s at line %lu: %s", where,
        static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)), XML_ErrorString(XML_GetErrorCode(parser)));
  }
  XML_ParserFree(parser);
  return ok;
}

}  // namespace detail

bool SaxParser::init(const char* encoding) {
  encoding_ = encoding && *encoding ? encoding : "UTF-8";
  return true;
}

void SaxParser::setDelegate(SaxDelegate* delegate) { delegate_ = delegate; }

bool SaxParser::parse(const std::string& file) {
  Data data = FileSystem::getInstance()->readData(file);
  if (data.isNull()) return false;
  detail::XmlEventOptions options;
  options.encoding = encoding_.c_str();
  options.source = file.c_str();
  return detail::parseXml(reinterpret_cast<const char*>(data.bytes()), data.size(), delegate_, this, options);
}

bool SaxParser::parse(const char* xml, size_t len) {
  detail::XmlEventOptions options;
  options.encoding = encoding_.c_str();
  return detail::parseXml(xml, len, delegate_, this, options);
}

}  // namespace engine
