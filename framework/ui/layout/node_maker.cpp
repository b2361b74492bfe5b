#include "framework/ui/layout/node_maker.h"

#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/flat_button_keys.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "framework/services/util/json_read.h"
#include "framework/services/util/screen.h"
#include "framework/ui/action/action_language.h"
#include "framework/ui/layout/element_types.h"
#include "framework/ui/layout/placement.h"

namespace zorva {

namespace {

// Entries that never become nodes and need no word in the log.
bool isQuietEntry(const std::string& type) { return type == "Text" || type == "Random"; }

void logSkipped(const json& element) {
  const std::string type = getString(element, "type");
  if (!element.is_object() || isQuietEntry(type)) return;
  engine::log("[Layout] element \"%s\" yields no node; skipped", type.c_str());
}

// The offset of the entry that built the child, (0, 0) when none did.
engine::Vec2 offsetOf(const engine::Node* child, const ChildEntries& entries) {
  const auto it = entries.find(child);
  return it == entries.end() ? engine::Vec2() : getVec2(*it->second, "offset");
}

}  // namespace

engine::Node* NodeMaker::makeNode(engine::Node* parent, const json& element) {
  engine::Node* node = nullptr;
  try {
    node = makeCustomNode(element);
    if (!node) node = makeCommonNode(parent, element);
    if (!node) {
      logSkipped(element);
      return nullptr;
    }
    // Kept alive through the build, whatever the children do to the tree.
    const engine::RefPtr<engine::Node> keep(node);
    if (parent) parent->addChild(node);
    if (getBool(element, "cascadeOpacity", true)) node->setCascadeOpacityEnabled(true);
    if (hasKey(element, "size")) {
      engine::Size size = getSize(element, "size");
      const engine::Size visible = visibleSize();
      if (size.width < 0) size.width = visible.width;
      if (size.height < 0) size.height = visible.height;
      node->setContentSize(size);
    }
    ChildEntries built;
    const json* children = findMember(element, "children");
    if (children && children->is_array()) {
      for (const json& entry : *children) {
        const std::string type = getString(entry, "type");
        if (type == "Action") {
          if (hasKey(entry, "src"))
            runActionWithXml(node, getString(entry, "src"), ActionCallbacks{});
          else
            runActionWithJson(node, entry, ActionCallbacks{});
        } else if (type != "Animation") {
          if (engine::Node* child = makeNode(node, entry)) built[child] = &entry;
        }
      }
    }
    const std::string type = getString(element, "type");
    if (type == "Row") layoutRow(node, element, built);
    if (type == "Column") layoutColumn(node, element, built);
    setCommonProps(node, element);
    if (type == "Button" && getBool(element, "mask", false)) {
      if (auto* button = dynamic_cast<FlatButton*>(node)) button->enableBtnClickMask(engine::Color4B(0, 0, 0, 32));
    }
  } catch (const std::exception& e) {
    engine::log("[Layout] building \"%s\" stopped: %s", getString(element, "type").c_str(), e.what());
  } catch (...) {
    engine::log("[Layout] building \"%s\" stopped", getString(element, "type").c_str());
  }
  return node;
}

void NodeMaker::setFlatButtonProps(FlatButton* button, const json& element) {
  applyFlatButtonKeys(button, element);
}

kAlignType NodeMaker::getAlignType(const json& element, const std::string& key) {
  return alignTypeFromName(getString(element, key));
}

void NodeMaker::alignNode(engine::Node* node, const json& element) {
  if (!node) return;
  if (hasKey(element, "position")) {
    node->setPosition(getVec2(element, "position"));
    return;
  }
  int a = getAlignType(element, "align");
  const bool rtl = isRTL() && getBool(element, "enableRTL", false);
  const engine::Size visible = visibleSize();
  std::string offsetKey = "offset";
  if (visible.height > 1500 && hasKey(element, "offsetX"))
    offsetKey = "offsetX";
  else if (visible.width > 900 && hasKey(element, "offsetPad"))
    offsetKey = "offsetPad";
  const engine::Vec2 o = getVec2(element, offsetKey);
  const engine::Size p = getParentSize(node);
  const float W = p.width, H = p.height;
  const engine::Rect safe = getSafeAreaRect();
  const float T = hasKey(element, "safeTop") ? visible.height - safe.maxY() : 0;
  const float B = hasKey(element, "safeBottom") ? safe.minY() : 0;
  const engine::Size content = node->getContentSize();
  const float w = content.width * node->getScaleX(), h = content.height * node->getScaleY();
  const engine::Vec2 anchor = node->isIgnoreAnchorForPosition() ? engine::Vec2() : node->getAnchorPoint();
  const float ax = anchor.x, ay = anchor.y;

  if (a == kAlignNone) {
    if (w == 0 || h == 0) return;
    node->setPosition((ax - 0.5f) * w + W * 0.5f + o.x, (ay - 0.5f) * h + H * 0.5f + o.y);
    return;
  }
  if (rtl) {
    if (a == kAlignLeftBottom || a == kAlignLeft || a == kAlignLeftTop)
      a += 6;
    else if (a == kAlignRightBottom || a == kAlignRight || a == kAlignRightTop)
      a -= 6;
  }
  const float left = o.x + ax * w;
  const float centreX = (ax - 0.5f) * w + W * 0.5f + o.x;
  const float rightX = W - (1 - ax) * w - o.x;
  const float bottom = B + o.y + ay * h;
  const float centreY = (ay - 0.5f) * h + H * 0.5f + o.y;
  const float top = H - (1 - ay) * h - o.y - T;
  switch (a) {
    case kAlignLeftBottom: node->setPosition(left, bottom); break;
    case kAlignLeft: node->setPosition(left, centreY); break;
    case kAlignLeftTop: node->setPosition(left, top); break;
    case kAlignBottom: node->setPosition(centreX, bottom); break;
    case kAlignCenter: node->setPosition(W * 0.5f + o.x, B + (H - T - B) * 0.5f + o.y); break;
    case kAlignTop: node->setPosition(centreX, top); break;
    case kAlignRightBottom: node->setPosition(rightX, bottom); break;
    case kAlignRight: node->setPosition(rightX, centreY); break;
    case kAlignRightTop: node->setPosition(rightX, top); break;
    default: break;
  }
}

void NodeMaker::setCommonProps(engine::Node* node, const json& element) {
  if (!node) return;
  const std::string id = getString(element, "id");
  if (!id.empty()) node->setName(id);
  if (hasKey(element, "z")) {
    const int z = getInt(element, "z", 0);
    if (z != 0) node->setLocalZOrder(z);
  }
  const std::string background = getString(element, "background");
  if (!background.empty()) {
    // A background that cannot be loaded is only left out: the node's other keys still apply.
    if (engine::Sprite* sprite = makeSpriteFromImage(background)) {
      engine::Node* parent = node->getParent();
      const engine::Size around =
          parent && !(parent->getContentSize() == engine::Size::zero()) ? parent->getContentSize() : visibleSize();
      sprite->setPosition(around.width * 0.5f, around.height * 0.5f);
      node->addChild(sprite, -100);
    } else {
      engine::log("[Layout] background \"%s\" of \"%s\" could not be loaded", background.c_str(), id.c_str());
    }
  }
  if (hasKey(element, "scale")) {
    node->setScale(getFloat(element, "scale", 1));
  } else {
    if (hasKey(element, "scaleX")) node->setScaleX(getFloat(element, "scaleX", 1));
    if (hasKey(element, "scaleY")) node->setScaleY(getFloat(element, "scaleY", 1));
  }
  if (hasKey(element, "opacity")) node->setOpacity(static_cast<uint8_t>(getInt(element, "opacity", 255)));
  if (hasKey(element, "anchor")) node->setAnchorPoint(getVec2(element, "anchor"));
  if (hasKey(element, "color")) node->setColor(engine::Color3B(getColor(element, "color")));
  if (hasKey(element, "rotate")) node->setRotation(getFloat(element, "rotate", 0));
  if (hasKey(element, "visible")) node->setVisible(getBool(element, "visible", false));
  if (hasKey(element, "ignoreAnchor")) node->setIgnoreAnchorForPosition(getBool(element, "ignoreAnchor", false));
  alignNode(node, element);
}

namespace {

std::vector<engine::RefPtr<engine::Node>> childrenOf(engine::Node* node) {
  std::vector<engine::RefPtr<engine::Node>> out;
  for (engine::Node* child : node->getChildren()) out.emplace_back(child);
  return out;
}

}  // namespace

void layoutRow(engine::Node* node, const json& element, const ChildEntries& entries) {
  if (!node) return;
  node->setAnchorPoint({0.5f, 0.5f});
  const auto children = childrenOf(node);
  if (children.empty()) return;
  if (hasKey(element, "size")) {
    const engine::Size size = node->getContentSize();
    const float cell = size.width / static_cast<float>(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
      const engine::Vec2 o = offsetOf(children[i].get(), entries);
      children[i]->setPosition(cell * 0.5f + cell * static_cast<float>(i) + o.x, size.height * 0.5f + o.y);
    }
    return;
  }
  const int margin = getInt(element, "marginBetween", 0);
  int maxH = 0;
  for (const auto& child : children) maxH = std::max(maxH, truncToInt(child->getContentSize().height));
  int left = 0;
  for (size_t j = 0; j < children.size(); ++j) {
    const float w = children[j]->getContentSize().width;
    const engine::Vec2 o = offsetOf(children[j].get(), entries);
    children[j]->setPosition(static_cast<float>(left) + w * 0.5f + o.x, static_cast<float>(maxH / 2) + o.y);
    const bool last = j + 1 == children.size();
    left = truncToInt(static_cast<float>(left) + w + (last ? 0.0f : static_cast<float>(margin)));
  }
  node->setContentSize({static_cast<float>(left), static_cast<float>(maxH)});
}

void layoutColumn(engine::Node* node, const json& element, const ChildEntries& entries) {
  if (!node) return;
  node->setAnchorPoint({0.5f, 0.5f});
  const auto children = childrenOf(node);
  if (children.empty()) return;
  if (hasKey(element, "size")) {
    const engine::Size size = node->getContentSize();
    const float cell = size.height / static_cast<float>(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
      const engine::Vec2 o = offsetOf(children[i].get(), entries);
      children[i]->setPosition(size.width * 0.5f + o.x,
                               size.height - cell * static_cast<float>(i) - cell * 0.5f + o.y);
    }
    return;
  }
  const int margin = getInt(element, "marginBetween", 0);
  int maxW = 0;
  int total = 0;
  for (size_t k = 0; k < children.size(); ++k) {
    const engine::Size s = children[k]->getContentSize();
    maxW = std::max(maxW, truncToInt(s.width));
    total = truncToInt(static_cast<float>(total) + s.height);
    if (k + 1 < children.size()) total = truncToInt(static_cast<float>(total) + static_cast<float>(margin));
  }
  int top = 0;
  for (size_t k = 0; k < children.size(); ++k) {
    const float h = children[k]->getContentSize().height;
    const engine::Vec2 o = offsetOf(children[k].get(), entries);
    children[k]->setPosition(static_cast<float>(maxW / 2) + o.x,
                             static_cast<float>(total) - h * 0.5f - static_cast<float>(top) + o.y);
    const bool last = k + 1 == children.size();
    top = truncToInt(static_cast<float>(top) + h + (last ? 0.0f : static_cast<float>(margin)));
  }
  node->setContentSize({static_cast<float>(maxW), static_cast<float>(total)});
}

}  // namespace zorva
