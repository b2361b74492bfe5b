#include "engine/render/draw_node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"
#include "node_text.h"

namespace engine {

using Kind = DrawPrimitive::Kind;

DrawNode* DrawNode::create(float defaultLineWidth) {
  auto* n = new DrawNode();
  n->lineWidth_ = defaultLineWidth;
  if (!n->init()) {
    delete n;
    return nullptr;
  }
  n->autorelease();
  return n;
}

bool DrawNode::init() { return Node::init(); }

DrawPrimitive& DrawNode::add(Kind kind, std::vector<Vec2> points, const Color4F& color) {
  DrawPrimitive p;
  p.kind = kind;
  p.points = std::move(points);
  p.color = color;
  primitives_.push_back(std::move(p));
  return primitives_.back();
}

bool DrawNode::vertices(const char* call, const Vec2* vertices, int count, std::vector<Vec2>& out) const {
  if (!vertices || count < 1) {
    log("[DrawNode] %s: no vertices (count %d); nothing drawn", call, count);
    return false;
  }
  out.assign(vertices, vertices + count);
  return true;
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
  add(Kind::Dot, {position}, color).radius = radius;
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
  add(Kind::Line, {from, to}, color).width = lineWidth_;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  add(Kind::Segment, {from, to}, color).radius = radius;
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
  add(Kind::Rect, {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}}, color).width = lineWidth_;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
  add(Kind::SolidRect, {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}}, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
  std::vector<Vec2> points;
  if (!vertices("drawPolygon", verts, count, points)) return;
  DrawPrimitive& p = add(Kind::Polygon, std::move(points), fill);
  p.width = borderWidth;
  p.borderColor = borderColor;
}

void DrawNode::drawSolidPoly(const Vec2* verts, int count, const Color4F& color) {
  std::vector<Vec2> points;
  if (!vertices("drawSolidPoly", verts, count, points)) return;
  add(Kind::SolidPolygon, std::move(points), color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
  DrawPrimitive& p = add(Kind::Circle, {center}, color);
  p.radius = radius;
  p.angle = angle;
  p.segments = segments;
  p.lineToCenter = drawLineToCenter;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
  p.width = lineWidth_;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                          bool drawLineToCenter, const Color4F& color) {
  drawCircle(center, radius, angle, segments, drawLineToCenter, 1, 1, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color) {
  DrawPrimitive& p = add(Kind::SolidCircle, {center}, color);
  p.radius = radius;
  p.angle = angle;
  p.segments = segments;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                               const Color4F& color) {
  drawSolidCircle(center, radius, angle, segments, 1, 1, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& dest, unsigned segments,
                              const Color4F& color) {
  DrawPrimitive& p = add(Kind::QuadBezier, {origin, control, dest}, color);
  p.segments = segments;
  p.width = lineWidth_;
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& dest,
                               unsigned segments, const Color4F& color) {
  DrawPrimitive& p = add(Kind::CubicBezier, {origin, control1, control2, dest}, color);
  p.segments = segments;
  p.width = lineWidth_;
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
  add(Kind::Triangle, {p1, p2, p3}, color);
}

bool DrawNode::primitiveBounds(Rect& out) const {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto grow = [&](const Vec2& p, float rx, float ry) {
    if (!any) {
      x0 = p.x - rx, y0 = p.y - ry, x1 = p.x + rx, y1 = p.y + ry;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x - rx);
    y0 = std::min(y0, p.y - ry);
    x1 = std::max(x1, p.x + rx);
    y1 = std::max(y1, p.y + ry);
  };
  for (const DrawPrimitive& p : primitives_) {
    float rx = 0, ry = 0;
    switch (p.kind) {
      case Kind::Dot:
      case Kind::Segment:
        rx = ry = std::fabs(p.radius);
        break;
      case Kind::Circle:
      case Kind::SolidCircle:
        // The scale stretches the circle after its start angle turns it, so the box is the
        // scaled radius either way.
        rx = std::fabs(p.radius * p.scaleX);
        ry = std::fabs(p.radius * p.scaleY);
        break;
      default:
        break;
    }
    for (const Vec2& v : p.points) grow(v, rx, ry);
  }
  if (any) out = {x0, y0, x1 - x0, y1 - y0};
  return any;
}

void DrawNode::describe(Describer& out) const {
  Node::describe(out);
  out.number("primitives", static_cast<double>(primitives_.size()));
  out.raw("lineWidth", node_text::number(lineWidth_));
}

void DrawNode::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer) return;
  DrawCommand c;
  c.node = this;
  c.kind = "draw";
  c.transform = transform;
  c.opacity = getDisplayedOpacity();
  c.color = getDisplayedColor();
  c.globalZ = getGlobalZOrder();
  renderer->addCommand(c);
}

}  // namespace engine
