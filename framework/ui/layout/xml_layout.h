#pragma once
// Layout files: an XML document read into a JSON tree, with caller parameters substituted into
// attribute values, then built into nodes.
//
// Tree: each element is an object {"type": element name, <attribute>: value, ...,
// "children": [...]}; "children" holds the child elements and the text pieces ({"type": "Text",
// "text": ...}) in document order and exists only when there is at least one. Attributes are
// written after "type" in document order, so a later one of the same name (an attribute "type"
// included) replaces the earlier member.
//
// Parameters: a JSON object of name -> value (any other value means none). In every attribute
// value each ${name} is replaced by the text of that parameter (empty when it is missing or not
// a text), searching again from the beginning after each replacement; a value that then reads
// $name, where name is a parameter, takes that parameter's JSON value itself (the typed form).
//
// Only code-supplied values belong in parameters: outside text (player names, server messages)
// is set on the built nodes afterwards, since a parameter's text is scanned again.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/sax_parser.h"

namespace engine {
class Node;
}

namespace zorva {

using json = nlohmann::json;

// Elements nested deeper than this make the document unreadable (null tree).
constexpr size_t kMaxLayoutDepth = 256;
// How often one parameter is expanded within one value; a parameter whose text refers to itself
// (directly or through others) stops there and the value is left as it stands.
constexpr int kMaxParamExpansions = 64;

// The delegate the SAX reader reports a layout document to.
class XmlParserDelegator : public engine::SaxDelegate {
 public:
  explicit XmlParserDelegator(json params);

  void startElement(void* ctx, const char* name, const char** attributes) override;
  void endElement(void* ctx, const char* name) override;
  void textHandler(void* ctx, const char* text, size_t length) override;

  // The tree read so far; null when no element started or the nesting was too deep.
  json result() const;
  bool tooDeep() const { return tooDeep_; }

 private:
  json params;
  json root;
  std::vector<json*> stack;
  size_t skipped_ = 0;  // open elements below the depth limit, ignored
  bool tooDeep_ = false;
};

// The file's tree, or null for a missing, empty or malformed file (nothing built from it).
json xmlToJson(const std::string& file, const json& params);
// The same over a document already in memory.
json xmlTextToJson(const std::string& xml, const json& params);

// Every ${name} in the value replaced (see above).
std::string paramReplace(std::string value, const json& params);

// Builds the file with the game's node maker; the root node (added to `parent` when not null),
// or null when nothing could be built. The node is autoreleased: the parent or the caller keeps it.
engine::Node* makeNodeWithXml(engine::Node* parent, const std::string& file, const json& params);

}  // namespace zorva
