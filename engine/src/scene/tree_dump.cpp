#include "engine/scene/tree_dump.h"

#include "../render/node_text.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scheduler.h"

namespace engine {

namespace {

std::string num(double v) { return node_text::number(v); }

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string hex(const Color3B& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

size_t timers(const Node* n) {
  Director* d = Director::peekInstance();
  return d ? d->getScheduler()->timerCount(n) : 0;
}

size_t actions(const Node* n) { return n->runningActionCount(); }

std::string fieldValue(const Describer::Field& f) {
  if (f.raw && f.value.is_string()) return f.value.get<std::string>();
  if (f.value.is_string()) return quoted(f.value.get<std::string>());
  if (f.value.is_boolean()) return f.value.get<bool>() ? "true" : "false";
  if (f.value.is_number()) return num(f.value.get<double>());
  return f.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void line(const Node* n, int depth, const DumpOptions& o, std::string& out) {
  auto want = [&](const char* key) { return o.omit.count(key) == 0; };
  std::string s(static_cast<size_t>(depth) * 2, ' ');
  s += n->typeName();
  auto add = [&](const std::string& part) {
    s += ' ';
    s += part;
  };
  if (!n->getName().empty() && want("name")) add(quoted(n->getName()));
  if (n->getTag() != Node::kInvalidTag && want("tag")) add("tag=" + std::to_string(n->getTag()));
  if (want("z")) add("z=" + std::to_string(n->getLocalZOrder()));
  const Vec2& p = n->getPosition();
  if (want("pos")) add("pos=(" + num(p.x) + "," + num(p.y) + ")");
  const Size& sz = n->getContentSize();
  if (want("size")) add("size=(" + num(sz.width) + "x" + num(sz.height) + ")");
  const Vec2& a = n->getAnchorPoint();
  if (want("anchor")) add("anchor=(" + num(a.x) + "," + num(a.y) + ")");
  if (n->isIgnoreAnchorForPosition() && want("ignoreAnchor")) add("ignoreAnchor");
  if (want("scale")) {
    if (n->getScaleX() == n->getScaleY())
      add("scale=" + num(n->getScaleX()));
    else
      add("scale=(" + num(n->getScaleX()) + "," + num(n->getScaleY()) + ")");
  }
  if (want("rot")) add("rot=" + num(n->getRotation()));
  if (want("op"))
    add("op=" + std::to_string(n->getOpacity()) + "/" + std::to_string(n->getDisplayedOpacity()));
  if ((!(n->getColor() == Color3B::WHITE) || !(n->getDisplayedColor() == Color3B::WHITE)) && want("color"))
    add("color=" + hex(n->getColor()) + "/" + hex(n->getDisplayedColor()));
  if (n->getGlobalZOrder() != 0 && want("gz")) add("gz=" + num(n->getGlobalZOrder()));
  if (want("vis")) add(n->isVisible() ? "vis" : "hidden");
  if (want("running")) add(n->isRunning() ? "running" : "stopped");
  if (want("actions")) add("actions=" + std::to_string(actions(n)));
  if (want("timers")) add("timers=" + std::to_string(timers(n)));
  Describer d;
  n->describe(d);
  for (const auto& f : d.fields())
    if (want(f.key.c_str())) add(f.key + "=" + fieldValue(f));
  out += s;
  out += '\n';
}

void walk(const Node* n, int depth, const DumpOptions& o, std::string& out) {
  if (!o.includeInvisible && !n->isVisible()) return;
  line(n, depth, o, out);
  if (o.maxDepth >= 0 && depth >= o.maxDepth) return;
  for (const Node* c : n->getChildren()) walk(c, depth + 1, o, out);
}

}  // namespace

std::string dumpTree(const Node* root, const DumpOptions& options) {
  std::string out;
  if (root) walk(root, 0, options, out);
  return out;
}

nlohmann::json treeToJson(const Node* n) {
  if (!n) return nullptr;
  nlohmann::json j;
  j["type"] = n->typeName();
  j["name"] = n->getName();
  j["tag"] = n->getTag();
  j["z"] = n->getLocalZOrder();
  j["pos"] = {n->getPosition().x, n->getPosition().y};
  j["size"] = {n->getContentSize().width, n->getContentSize().height};
  j["anchor"] = {n->getAnchorPoint().x, n->getAnchorPoint().y};
  j["ignoreAnchor"] = n->isIgnoreAnchorForPosition();
  j["scaleX"] = n->getScaleX();
  j["scaleY"] = n->getScaleY();
  j["rotation"] = n->getRotation();
  j["opacity"] = n->getOpacity();
  j["displayedOpacity"] = n->getDisplayedOpacity();
  j["color"] = hex(n->getColor());
  j["displayedColor"] = hex(n->getDisplayedColor());
  j["globalZ"] = n->getGlobalZOrder();
  j["visible"] = n->isVisible();
  j["running"] = n->isRunning();
  j["actions"] = actions(n);
  j["timers"] = timers(n);
  Describer d;
  n->describe(d);
  nlohmann::json fields = nlohmann::json::object();
  for (const auto& f : d.fields()) fields[f.key] = f.value;
  j["fields"] = fields;
  nlohmann::json children = nlohmann::json::array();
  for (const Node* c : n->getChildren()) children.push_back(treeToJson(c));
  j["children"] = children;
  return j;
}

}  // namespace engine
