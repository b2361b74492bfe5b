#pragma once
// A node that draws simple shapes in its own space. Nothing is rasterised: each call appends one
// primitive, in call order, with its colours and widths, and clear() forgets them all.
#include <vector>

#include "engine/scene/node.h"

namespace engine {

struct DrawPrimitive {
  enum class Kind {
    Dot,           // points: centre; radius
    Line,          // points: from, to; width = the line width at the call
    Segment,       // points: from, to; radius (half the thickness)
    Rect,          // points: the four corners from the origin: origin, (dest.x, origin.y), dest, (origin.x, dest.y)
    SolidRect,     // as Rect, filled
    Polygon,       // points: vertices; color = fill, borderColor, width = border width
    SolidPolygon,  // points: vertices; color = fill
    Circle,        // points: centre; radius, angle, segments, scaleX/Y, lineToCenter; width = line width
    SolidCircle,   // points: centre; radius, angle, segments, scaleX/Y
    QuadBezier,    // points: origin, control, destination; segments; width = line width
    CubicBezier,   // points: origin, control 1, control 2, destination; segments; width = line width
    Triangle,      // points: the three corners; color = fill
  };

  Kind kind = Kind::Line;
  std::vector<Vec2> points;
  Color4F color;
  Color4F borderColor;
  float width = 0;
  float radius = 0;
  float angle = 0;  // radians
  unsigned segments = 0;
  float scaleX = 1;
  float scaleY = 1;
  bool lineToCenter = false;
};

class DrawNode : public Node {
 public:
  static DrawNode* create(float defaultLineWidth = 2);
  bool init() override;

  // The width of the outlines drawn from now on.
  void setLineWidth(float width) { lineWidth_ = width; }
  float getLineWidth() const { return lineWidth_; }

  void drawDot(const Vec2& position, float radius, const Color4F& color);
  void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
  // A null vertex array or a count below 1 draws nothing (logged).
  void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                   const Color4F& borderColor);
  void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                  float scaleX, float scaleY, const Color4F& color);
  void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                  const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                       float scaleY, const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color);
  void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& dest, unsigned segments,
                      const Color4F& color);
  void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& dest,
                       unsigned segments, const Color4F& color);
  void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

  void clear() { primitives_.clear(); }
  // In call order.
  const std::vector<DrawPrimitive>& primitives() const { return primitives_; }
  // The box, in node space, that holds every primitive (curves by their control points, round
  // shapes by their radius); false when nothing is drawn.
  bool primitiveBounds(Rect& out) const;

  std::string typeName() const override { return "DrawNode"; }
  // primitives=<count> lineWidth=<width>
  void describe(Describer& out) const override;
  // One "draw" command.
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 private:
  DrawPrimitive& add(DrawPrimitive::Kind kind, std::vector<Vec2> points, const Color4F& color);
  bool vertices(const char* call, const Vec2* vertices, int count, std::vector<Vec2>& out) const;

  float lineWidth_ = 2;
  std::vector<DrawPrimitive> primitives_;
};

}  // namespace engine
