#include "framework/ui/layout/xml_layout.h"

#include <map>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/ui/layout/custom_node_maker.h"

namespace zorva {

XmlParserDelegator::XmlParserDelegator(json p) : params(std::move(p)) {}

void XmlParserDelegator::startElement(void*, const char* name, const char** attributes) {
  if (skipped_ > 0 || stack.size() >= kMaxLayoutDepth || (stack.empty() && !root.is_null())) {
    ++skipped_;
    tooDeep_ = tooDeep_ || stack.size() >= kMaxLayoutDepth;
    return;
  }
  json element = json::object();
  element["type"] = name ? name : "";
  for (size_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    std::string v = paramReplace(attributes[i + 1], params);
    const json* typed = nullptr;
    if (!v.empty() && v[0] == '$' && params.is_object()) {
      const auto it = params.find(v.substr(1));
      if (it != params.end()) typed = &*it;
    }
    element[attributes[i]] = typed ? *typed : json(std::move(v));
  }
  if (stack.empty()) {
    root = std::move(element);
    stack.push_back(&root);
    return;
  }
  json& children = (*stack.back())["children"];
  children.push_back(std::move(element));
  stack.push_back(&children.back());
}

void XmlParserDelegator::endElement(void*, const char*) {
  if (skipped_ > 0) {
    --skipped_;
    return;
  }
  if (!stack.empty()) stack.pop_back();
}

void XmlParserDelegator::textHandler(void*, const char* text, size_t length) {
  if (skipped_ > 0 || stack.empty() || !text) return;
  (*stack.back())["children"].push_back({{"type", "Text"}, {"text", std::string(text, length)}});
}

json XmlParserDelegator::result() const { return tooDeep_ ? json() : root; }

namespace {

json readDocument(const char* bytes, size_t size, const json& params, const std::string& source) {
  if (!bytes || size == 0) return json();
  XmlParserDelegator delegator(params);
  engine::SaxParser parser;
  parser.init();
  parser.setDelegate(&delegator);
  if (!parser.parse(bytes, size)) {
    engine::log("[Layout] %s is not well-formed XML; nothing is built from it", source.c_str());
    return json();
  }
  if (delegator.tooDeep()) {
    engine::log("[Layout] %s nests elements deeper than %zu levels; nothing is built from it", source.c_str(),
                kMaxLayoutDepth);
    return json();
  }
  return delegator.result();
}

}  // namespace

json xmlToJson(const std::string& file, const json& params) {
  const engine::Data data = engine::FileSystem::getInstance()->readData(file);
  return readDocument(reinterpret_cast<const char*>(data.bytes()), data.size(), params, file);
}

json xmlTextToJson(const std::string& xml, const json& params) {
  return readDocument(xml.data(), xml.size(), params, "layout text");
}

std::string paramReplace(std::string value, const json& params) {
  std::map<std::string, int> expansions;
  size_t from = 0;
  for (;;) {
    // The first ${name} with at least one character before its closing brace.
    size_t open = value.find("${", from);
    size_t close = std::string::npos;
    while (open != std::string::npos) {
      close = value.find('}', open + 2);
      if (close == std::string::npos) return value;  // no brace closes this one or any later one
      if (close > open + 2) break;
      open = value.find("${", open + 1);
    }
    if (open == std::string::npos) return value;
    const std::string name = value.substr(open + 2, close - open - 2);
    if (++expansions[name] > kMaxParamExpansions) return value;
    std::string text;
    if (params.is_object()) {
      const auto it = params.find(name);
      if (it != params.end() && it->is_string()) text = it->get<std::string>();
    }
    value.replace(open, close - open + 1, text);
    // Before the replaced reference no match started, and none can start there now except one
    // whose "${" takes the character just before it.
    from = open > 0 ? open - 1 : 0;
  }
}

engine::Node* makeNodeWithXml(engine::Node* parent, const std::string& file, const json& params) {
  const json tree = xmlToJson(file, params);
  CustomNodeMaker maker;
  return maker.makeNode(parent, tree);
}

}  // namespace zorva
