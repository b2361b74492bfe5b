#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

struct Collector : Renderer {
  void addCommand(const DrawCommand& c) override { commands.push_back(c); }
  std::vector<DrawCommand> commands;
};

void expectRect(const Rect& got, const Rect& want, const std::string& what = "") {
  constexpr float eps = 1e-3f;
  EXPECT_NEAR(got.origin.x, want.origin.x, eps) << what;
  EXPECT_NEAR(got.origin.y, want.origin.y, eps) << what;
  EXPECT_NEAR(got.size.width, want.size.width, eps) << what;
  EXPECT_NEAR(got.size.height, want.size.height, eps) << what;
}

Node* sized(float w, float h, const Vec2& at) {
  Node* n = Node::create();
  n->setContentSize({w, h});
  n->setPosition(at);
  return n;
}

DumpOptions quiet() { return {0, true, {"running", "actions", "timers"}}; }

struct LayersTest : ::testing::Test {
  void SetUp() override { h.runScene(Scene::create()); }
  Scene* scene() { return h.runningScene(); }
  Collector collector;  // outlives the director that points at it
  Harness h;
};

// ---------------------------------------------------------------- colour layers

TEST_F(LayersTest, ColorLayerCoversTheVisibleSizeWithItsLowerLeftCornerAtItsPosition) {
  Size visible = Director::getInstance()->getVisibleSize();
  ASSERT_GT(visible.width, 0);

  ColorLayer* layer = ColorLayer::create(Color4B(10, 20, 30, 102));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getContentSize(), visible);
  EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_TRUE(layer->isIgnoreAnchorForPosition());
  EXPECT_EQ(layer->getColor(), Color3B(10, 20, 30));
  EXPECT_EQ(layer->getOpacity(), 102);

  layer->setPosition(100, 50);
  scene()->addChild(layer);
  EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(100, 50));
  expectRect(layer->getBoundingBox(), {100, 50, visible.width, visible.height});
  layer->setScale(0.5f);  // scales about its centre
  expectRect(layer->getBoundingBox(),
             {100 + visible.width / 4, 50 + visible.height / 4, visible.width / 2, visible.height / 2});

  ColorLayer* plain = ColorLayer::create();
  EXPECT_EQ(plain->getColor(), Color3B::BLACK);
  EXPECT_EQ(plain->getOpacity(), 0) << "transparent black by default";
  EXPECT_EQ(plain->getContentSize(), visible);

  ColorLayer* rect = ColorLayer::create(Color4B::RED, 240, 280);
  EXPECT_EQ(rect->getContentSize(), Size(240, 280));
  rect->changeWidthAndHeight(10, 20);
  EXPECT_EQ(rect->getContentSize(), Size(10, 20));
  rect->changeWidth(30);
  rect->changeHeight(40);
  EXPECT_EQ(rect->getContentSize(), Size(30, 40));
}

TEST_F(LayersTest, ColorLayerOpacityAndColourCascadeLikeANode) {
  Node* parent = Node::create();
  parent->setOpacity(128);
  parent->setColor({255, 0, 128});
  scene()->addChild(parent);
  ColorLayer* layer = ColorLayer::create(Color4B(200, 100, 50, 102));
  parent->addChild(layer);
  EXPECT_EQ(layer->getDisplayedOpacity(), 102) << "a parent does not cascade unless asked";
  EXPECT_EQ(layer->getDisplayedColor(), Color3B(200, 100, 50));

  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  EXPECT_EQ(layer->getDisplayedOpacity(), 102 * 128 / 255);
  EXPECT_EQ(layer->getDisplayedColor(), Color3B(200, 0, 50 * 128 / 255));

  // The layer's own flags are off: its children see their own values.
  Node* child = Node::create();
  child->setOpacity(200);
  layer->addChild(child);
  EXPECT_EQ(child->getDisplayedOpacity(), 200);
  layer->setCascadeOpacityEnabled(true);
  EXPECT_EQ(child->getDisplayedOpacity(), 200 * (102 * 128 / 255) / 255);
}

TEST_F(LayersTest, GradientLayerKeepsBothEndsAndItsDirection) {
  GradientLayer* g = GradientLayer::create(Color4B(255, 0, 0, 200), Color4B(0, 0, 255, 50));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getStartColor(), Color3B(255, 0, 0));
  EXPECT_EQ(g->getColor(), Color3B(255, 0, 0)) << "the start colour is the node colour";
  EXPECT_EQ(g->getEndColor(), Color3B(0, 0, 255));
  EXPECT_EQ(g->getStartOpacity(), 200);
  EXPECT_EQ(g->getEndOpacity(), 50);
  EXPECT_EQ(g->getOpacity(), 255) << "each end carries its own opacity";
  EXPECT_EQ(g->getVector(), Vec2(0, -1));
  EXPECT_EQ(g->getContentSize(), Director::getInstance()->getVisibleSize());
  EXPECT_TRUE(g->isIgnoreAnchorForPosition());

  g->setStartColor({1, 2, 3});
  g->setEndColor({4, 5, 6});
  g->setStartOpacity(7);
  g->setEndOpacity(8);
  g->setVector({1, 0});
  EXPECT_EQ(g->getColor(), Color3B(1, 2, 3));
  EXPECT_EQ(g->getEndColor(), Color3B(4, 5, 6));
  EXPECT_EQ(g->getStartOpacity(), 7);
  EXPECT_EQ(g->getEndOpacity(), 8);
  EXPECT_EQ(g->getVector(), Vec2(1, 0));
  EXPECT_NE(h.dump(g, quiet()).find("start=#01020307 end=#04050608 vec=(1,0)"), std::string::npos)
      << h.dump(g, quiet());

  GradientLayer* plain = GradientLayer::create();
  EXPECT_EQ(plain->getStartColor(), Color3B::BLACK);
  EXPECT_EQ(plain->getEndColor(), Color3B::BLACK);
  EXPECT_EQ(plain->getStartOpacity(), 255);
  EXPECT_EQ(plain->getEndOpacity(), 255);
  EXPECT_EQ(plain->getVector(), Vec2(0, -1));
}

// ---------------------------------------------------------------- draw node

TEST_F(LayersTest, DrawNodeRecordsEachCallInOrder) {
  using K = DrawPrimitive::Kind;
  const Color4F red = Color4F::RED, blue = Color4F::BLUE;
  const Vec2 poly[] = {{0, 0}, {10, 0}, {5, 8}};

  struct Case {
    const char* what;
    std::function<void(DrawNode*)> call;
    DrawPrimitive want;
  };
  auto prim = [](K kind, std::vector<Vec2> pts, Color4F c, std::function<void(DrawPrimitive&)> more = {}) {
    DrawPrimitive p;
    p.kind = kind;
    p.points = std::move(pts);
    p.color = c;
    if (more) more(p);
    return p;
  };
  const std::vector<Case> cases = {
      {"dot", [&](DrawNode* d) { d->drawDot({1, 2}, 3, red); },
       prim(K::Dot, {{1, 2}}, red, [](auto& p) { p.radius = 3; })},
      {"line at the default width", [&](DrawNode* d) { d->drawLine({0, 0}, {4, 5}, red); },
       prim(K::Line, {{0, 0}, {4, 5}}, red, [](auto& p) { p.width = 2; })},
      {"line at a new width", [&](DrawNode* d) { d->setLineWidth(5); d->drawLine({1, 1}, {2, 2}, blue); },
       prim(K::Line, {{1, 1}, {2, 2}}, blue, [](auto& p) { p.width = 5; })},
      {"segment", [&](DrawNode* d) { d->drawSegment({0, 0}, {9, 0}, 1.5f, red); },
       prim(K::Segment, {{0, 0}, {9, 0}}, red, [](auto& p) { p.radius = 1.5f; })},
      {"rect outline", [&](DrawNode* d) { d->drawRect({0, 0}, {20, 10}, blue); },
       prim(K::Rect, {{0, 0}, {20, 0}, {20, 10}, {0, 10}}, blue, [](auto& p) { p.width = 5; })},
      {"solid rect", [&](DrawNode* d) { d->drawSolidRect({1, 2}, {3, 4}, red); },
       prim(K::SolidRect, {{1, 2}, {3, 2}, {3, 4}, {1, 4}}, red)},
      {"polygon with border", [&](DrawNode* d) { d->drawPolygon(poly, 3, red, 1, blue); },
       prim(K::Polygon, {poly[0], poly[1], poly[2]}, red, [&](auto& p) { p.width = 1; p.borderColor = blue; })},
      {"solid polygon", [&](DrawNode* d) { d->drawSolidPoly(poly, 2, blue); },
       prim(K::SolidPolygon, {poly[0], poly[1]}, blue)},
      {"circle", [&](DrawNode* d) { d->drawCircle({5, 5}, 4, 0.5f, 12, true, red); },
       prim(K::Circle, {{5, 5}}, red, [](auto& p) {
         p.radius = 4, p.angle = 0.5f, p.segments = 12, p.lineToCenter = true, p.width = 5;
       })},
      {"stretched circle", [&](DrawNode* d) { d->drawCircle({0, 0}, 1, 0, 8, false, 2, 3, blue); },
       prim(K::Circle, {{0, 0}}, blue, [](auto& p) { p.radius = 1, p.segments = 8, p.scaleX = 2, p.scaleY = 3, p.width = 5; })},
      {"solid circle", [&](DrawNode* d) { d->drawSolidCircle({30, 30}, 30, 0, 60, red); },
       prim(K::SolidCircle, {{30, 30}}, red, [](auto& p) { p.radius = 30, p.segments = 60; })},
      {"stretched solid circle", [&](DrawNode* d) { d->drawSolidCircle({0, 0}, 2, 1, 6, 0.5f, 2, blue); },
       prim(K::SolidCircle, {{0, 0}}, blue, [](auto& p) { p.radius = 2, p.angle = 1, p.segments = 6, p.scaleX = 0.5f, p.scaleY = 2; })},
      {"quad bezier", [&](DrawNode* d) { d->drawQuadBezier({0, 0}, {5, 10}, {10, 0}, 16, red); },
       prim(K::QuadBezier, {{0, 0}, {5, 10}, {10, 0}}, red, [](auto& p) { p.segments = 16, p.width = 5; })},
      {"cubic bezier", [&](DrawNode* d) { d->drawCubicBezier({0, 0}, {1, 5}, {9, 5}, {10, 0}, 20, blue); },
       prim(K::CubicBezier, {{0, 0}, {1, 5}, {9, 5}, {10, 0}}, blue, [](auto& p) { p.segments = 20, p.width = 5; })},
      {"triangle", [&](DrawNode* d) { d->drawTriangle({0, 0}, {1, 0}, {0, 1}, red); },
       prim(K::Triangle, {{0, 0}, {1, 0}, {0, 1}}, red)},
  };

  DrawNode* d = DrawNode::create();
  EXPECT_EQ(d->getLineWidth(), 2);
  EXPECT_EQ(d->getAnchorPoint(), Vec2(0, 0));
  for (const Case& c : cases) c.call(d);
  ASSERT_EQ(d->primitives().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const DrawPrimitive& got = d->primitives()[i];
    const DrawPrimitive& want = cases[i].want;
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.borderColor, want.borderColor);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.radius, want.radius);
    EXPECT_EQ(got.angle, want.angle);
    EXPECT_EQ(got.segments, want.segments);
    EXPECT_EQ(got.scaleX, want.scaleX);
    EXPECT_EQ(got.scaleY, want.scaleY);
    EXPECT_EQ(got.lineToCenter, want.lineToCenter);
  }
  EXPECT_NE(h.dump(d, quiet()).find("primitives=15 lineWidth=5"), std::string::npos) << h.dump(d, quiet());

  d->clear();
  EXPECT_TRUE(d->primitives().empty());
  EXPECT_EQ(d->getLineWidth(), 5) << "clear forgets the shapes, not the width";
  EXPECT_EQ(DrawNode::create(3.5f)->getLineWidth(), 3.5f);
}

TEST_F(LayersTest, DrawNodeIgnoresPolygonsWithoutVertices) {
  DrawNode* d = DrawNode::create();
  const Vec2 one[] = {{1, 1}};
  logcap::clear();
  d->drawPolygon(nullptr, 3, Color4F::RED, 1, Color4F::BLUE);
  d->drawSolidPoly(one, 0, Color4F::RED);
  d->drawSolidPoly(one, -2, Color4F::RED);
  EXPECT_TRUE(d->primitives().empty());
  EXPECT_EQ(logcap::count("[DrawNode]"), 3u);
  d->drawSolidPoly(one, 1, Color4F::RED);
  EXPECT_EQ(d->primitives().size(), 1u);
}

// A ring of 50 quadrilaterals drawn in the track colour, then the lit ones again on top.
TEST_F(LayersTest, DrawNodeRingLightsTheDrawnSegmentsInOrder) {
  const float inner = 40, outer = 50, progress = 50;
  const Color4F track{0.2f, 0.2f, 0.2f, 1}, lit{1, 0.8f, 0, 1};
  DrawNode* d = DrawNode::create();
  auto quad = [&](int i, const Color4F& c) {
    const Vec2 centre{outer, outer};
    float a0 = 1.6336281f - i * 0.12566371f, a1 = 1.6336281f - (i + 1) * 0.12566371f;
    Vec2 q[4] = {centre + Vec2(std::cos(a0), std::sin(a0)) * outer, centre + Vec2(std::cos(a0), std::sin(a0)) * inner,
                 centre + Vec2(std::cos(a1), std::sin(a1)) * inner, centre + Vec2(std::cos(a1), std::sin(a1)) * outer};
    d->drawSolidPoly(q, 4, c);
  };
  d->clear();
  for (int i = 0; i < 50; ++i) quad(i, track);
  for (int i = 0; i < static_cast<int>(progress * 50 / 100); ++i) quad(i, lit);

  const auto& p = d->primitives();
  ASSERT_EQ(p.size(), 75u);
  int litCount = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].kind, DrawPrimitive::Kind::SolidPolygon);
    EXPECT_EQ(p[i].color, i < 50 ? track : lit) << i;
    litCount += p[i].color == lit;
  }
  EXPECT_EQ(litCount, 25);
  EXPECT_EQ(p[50].points, p[0].points) << "a lit segment repeats the track segment under it";
}

// ---------------------------------------------------------------- clipping node

TEST_F(LayersTest, ClippingNodeKeepsItsStencilAndParameters) {
  ClippingNode* plain = ClippingNode::create();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getStencil(), nullptr);
  EXPECT_EQ(plain->getAlphaThreshold(), 1);
  EXPECT_FALSE(plain->isInverted());
  EXPECT_EQ(plain->getAnchorPoint(), Vec2(0, 0));

  Node* stencil = sized(40, 20, {5, 5});
  ClippingNode* clip = ClippingNode::create(stencil);
  EXPECT_EQ(clip->getStencil(), stencil);
  EXPECT_EQ(stencil->getParent(), nullptr) << "the stencil is not a child";
  EXPECT_TRUE(clip->getChildren().empty());
  clip->setAlphaThreshold(0.5f);
  clip->setInverted(true);
  EXPECT_EQ(clip->getAlphaThreshold(), 0.5f);
  EXPECT_TRUE(clip->isInverted());
  EXPECT_EQ(h.dump(clip, quiet()),
            "ClippingNode z=0 pos=(0,0) size=(0x0) anchor=(0,0) scale=1 rot=0 op=255/255 vis "
            "stencil=Node alphaThreshold=0.5 inverted=true\n");

  // The clipping node holds its stencil: the frame's pool drain does not free it.
  RefPtr<ClippingNode> held(clip);
  h.step();
  EXPECT_EQ(clip->getStencil(), stencil);
  EXPECT_EQ(stencil->refCount(), 1u);
  clip->setStencil(nullptr);
  EXPECT_EQ(clip->getStencil(), nullptr);
}

TEST_F(LayersTest, ClipRectIsTheStencilsWorldBox) {
  // The clipping node maps p to 2p + (20, 30) in the world.
  Node* parent = Node::create();
  parent->setPosition(10, 20);
  parent->setScale(2);
  scene()->addChild(parent);
  ClippingNode* clip = ClippingNode::create();
  clip->setPosition(5, 5);
  parent->addChild(clip);

  struct Case {
    const char* what;
    std::function<Node*()> stencil;
    Rect want;
  };
  const std::vector<Case> cases = {
      {"turned sprite-like stencil",
       [] {
         // 40 × 20 about its centre, turned a quarter clockwise: x in [20, 40], y in [-10, 30].
         Node* s = sized(40, 20, {30, 10});
         s->setAnchorPoint({0.5f, 0.5f});
         s->setRotation(90);
         return s;
       },
       {60, 10, 40, 80}},
      {"empty stencil filled by children",
       [] {
         Node* s = Node::create();
         s->addChild(sized(10, 10, {0, 0}));
         s->addChild(sized(10, 10, {30, 5}));
         Node* hidden = sized(10, 10, {100, 100});
         hidden->setVisible(false);
         s->addChild(hidden);
         return s;
       },
       {20, 30, 80, 30}},
      {"draw node with a solid circle",
       [] {
         DrawNode* d = DrawNode::create();
         d->drawSolidCircle({30, 30}, 30, 0, 60, Color4F::WHITE);
         d->setPosition(-2, -2);
         return static_cast<Node*>(d);
       },
       {16, 26, 120, 120}},
      {"stencil that draws nothing",
       [] { return sized(0, 0, {12, 7}); },
       {44, 44, 0, 0}},
  };
  for (const Case& c : cases) {
    clip->setStencil(c.stencil());
    Rect got;
    EXPECT_TRUE(clip->clipRectInWorld(got)) << c.what;
    expectRect(got, c.want, c.what);
  }

  // Without a stencil the clipping node's own box.
  clip->setStencil(nullptr);
  clip->setContentSize({50, 40});
  Rect got;
  EXPECT_TRUE(clip->clipRectInWorld(got));
  expectRect(got, {20, 30, 100, 80});

  // Inverted: the children show outside the stencil, so no box limits them.
  clip->setInverted(true);
  EXPECT_FALSE(clip->clipRectInWorld(got));
}

TEST_F(LayersTest, StencilEntersAndExitsWithTheClippingNode) {
  Node* stencil = Node::create();
  int ticks = 0;
  stencil->schedule([&](float) { ++ticks; }, "tick");
  RefPtr<ClippingNode> clip(ClippingNode::create(stencil));

  h.step(2);
  EXPECT_EQ(ticks, 0) << "nothing of the stencil runs before the clipping node does";
  scene()->addChild(clip.get());
  EXPECT_TRUE(stencil->isRunning());
  h.step(2);
  EXPECT_EQ(ticks, 2);

  // A stencil replaced while running exits; the new one enters at once.
  Node* next = Node::create();
  RefPtr<Node> keepOld(stencil);
  clip->setStencil(next);
  EXPECT_FALSE(stencil->isRunning());
  EXPECT_TRUE(next->isRunning());
  h.step(2);
  EXPECT_EQ(ticks, 2);

  // Removal with cleanup stops the stencil's timers for good.
  int nextTicks = 0;
  next->schedule([&](float) { ++nextTicks; }, "tick");
  clip->removeFromParent();
  EXPECT_FALSE(next->isRunning());
  EXPECT_FALSE(next->isScheduled("tick"));
  scene()->addChild(clip.get());
  h.step(2);
  EXPECT_EQ(nextTicks, 0);
  EXPECT_TRUE(next->isRunning());
}

TEST_F(LayersTest, StencilWithItsOwnParentOrInTheClipsChainIsNotDrivenTwice) {
  ClippingNode* clip = ClippingNode::create();
  scene()->addChild(clip);

  // A stencil that lives elsewhere in the tree follows its own parent.
  Node* elsewhere = Node::create();
  Node* holder = Node::create();
  holder->addChild(elsewhere);
  clip->setStencil(elsewhere);
  EXPECT_FALSE(elsewhere->isRunning());
  scene()->addChild(holder);
  EXPECT_TRUE(elsewhere->isRunning());
  clip->removeFromParent();
  EXPECT_TRUE(elsewhere->isRunning()) << "the clipping node does not exit a node it does not own";

  // The clipping node itself or an ancestor would make the life cycle recurse for ever.
  logcap::clear();
  clip->setStencil(clip);
  holder->addChild(clip);
  clip->setStencil(holder);
  EXPECT_EQ(clip->getStencil(), elsewhere);
  EXPECT_EQ(logcap::count("[ClippingNode] setStencil"), 2u);
}

// ---------------------------------------------------------------- draw commands

TEST_F(LayersTest, EachVisualNodeDrawsOneCommandAndTheStencilNone) {
  Director::getInstance()->setRenderer(&collector);
  Node* dimmer = Node::create();
  dimmer->setOpacity(128);
  dimmer->setCascadeOpacityEnabled(true);
  scene()->addChild(dimmer);

  ColorLayer* layer = ColorLayer::create(Color4B(10, 20, 30, 102), 100, 50);
  layer->setPosition(7, 8);
  dimmer->addChild(layer);
  GradientLayer* gradient = GradientLayer::create(Color4B::RED, Color4B::BLUE);
  gradient->setGlobalZOrder(3);
  scene()->addChild(gradient, 1);

  DrawNode* stencilShape = DrawNode::create();
  stencilShape->drawSolidRect({0, 0}, {10, 10}, Color4F::WHITE);
  ClippingNode* clip = ClippingNode::create(stencilShape);
  clip->setPosition(100, 200);
  DrawNode* shown = DrawNode::create();
  shown->drawLine({0, 0}, {5, 5}, Color4F::GREEN);
  shown->setPosition(5, 6);
  shown->setColor({1, 2, 3});
  clip->addChild(shown);
  scene()->addChild(clip, 2);

  collector.commands.clear();
  h.step();
  const auto& c = collector.commands;
  ASSERT_EQ(c.size(), 3u);

  EXPECT_EQ(c[0].node, layer);
  EXPECT_EQ(c[0].kind, "layer");
  EXPECT_EQ(c[0].opacity, 102 * 128 / 255);
  EXPECT_EQ(c[0].color, Color3B(10, 20, 30));
  EXPECT_EQ(c[0].transform.apply({0, 0}), Vec2(7, 8));
  EXPECT_EQ(c[0].resource, "");

  EXPECT_EQ(c[1].node, gradient);
  EXPECT_EQ(c[1].kind, "gradient");
  EXPECT_EQ(c[1].opacity, 255);
  EXPECT_EQ(c[1].color, Color3B::RED);
  EXPECT_EQ(c[1].globalZ, 3);

  EXPECT_EQ(c[2].node, shown);
  EXPECT_EQ(c[2].kind, "draw");
  EXPECT_EQ(c[2].color, Color3B(1, 2, 3));
  EXPECT_EQ(c[2].transform.apply({0, 0}), Vec2(105, 206));
}

}  // namespace
