#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/math/affine.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"

using namespace engine;

namespace {

TEST(Rect, EdgesBelongToTheRectangle) {
  Rect r(10, 20, 30, 40);
  struct Case {
    Vec2 p;
    bool inside;
  };
  for (const Case& c : {Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{25, 60}, true}, Case{{9.99f, 30}, false},
                        Case{{40.01f, 30}, false}, Case{{20, 60.01f}, false}}) {
    EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  EXPECT_TRUE(r.intersectsRect({40, 60, 5, 5})) << "touching corners intersect";
  EXPECT_FALSE(r.intersectsRect({40.5f, 20, 5, 5}));
  EXPECT_EQ(r.unionWith({0, 0, 5, 5}), Rect(0, 0, 40, 60));
  EXPECT_EQ(r.center(), Vec2(25, 40));
}

TEST(Vec2, Arithmetic) {
  Vec2 v(3, 4);
  EXPECT_FLOAT_EQ(v.length(), 5);
  EXPECT_FLOAT_EQ(v.normalized().x, 0.6f);
  EXPECT_EQ(Vec2().normalized(), Vec2());
  EXPECT_FLOAT_EQ(v.dot({1, 2}), 11);
  Vec2 r = Vec2(1, 0).rotate(std::numbers::pi_v<float> / 2);
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  EXPECT_EQ(v * 2 - Vec2(1, 1), Vec2(5, 7));
}

TEST(Color, ConversionsRoundTrip) {
  EXPECT_EQ(Color4B(Color4F(Color4B(10, 128, 255, 0))), Color4B(10, 128, 255, 0));
  EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
  EXPECT_EQ(Color4B(Color4F(2.f, -1.f, 0.5f, 1.f)), Color4B(255, 0, 128, 255)) << "clamped and rounded";
  EXPECT_EQ(Color4F(Color3B::WHITE), Color4F::WHITE);
  EXPECT_EQ(Color4B(Color3B::RED, 7), Color4B(255, 0, 0, 7));
}

TEST(Affine, ConcatAppliesTheFirstThenTheSecond) {
  Affine move = Affine::translation(10, 0);
  Affine twice = Affine::scale(2, 2);
  EXPECT_EQ(move.concat(twice).apply({1, 1}), Vec2(22, 2));
  EXPECT_EQ(twice.concat(move).apply({1, 1}), Vec2(12, 2));
  Affine t = Affine::rotation(0.7f).concat(Affine::scale(3, 0.5f)).concat(Affine::translation(-4, 9));
  Vec2 p(5, -2);
  Vec2 back = t.inverse().apply(t.apply(p));
  EXPECT_NEAR(back.x, p.x, 1e-4);
  EXPECT_NEAR(back.y, p.y, 1e-4);
  EXPECT_FALSE(Affine::scale(0, 1).isInvertible());
  EXPECT_EQ(Affine::scale(0, 1).inverse(), Affine::identity()) << "a singular transform inverts to the identity";
}

TEST(Affine, ApplyToRectIsTheBoxOfTheFourCorners) {
  Rect box = Affine::rotation(std::numbers::pi_v<float> / 4).applyToRect({0, 0, 10, 10});
  float d = 10 * std::sqrt(2.f);
  EXPECT_NEAR(box.minX(), -d / 2, 1e-4);
  EXPECT_NEAR(box.maxX(), d / 2, 1e-4);
  EXPECT_NEAR(box.minY(), 0, 1e-4);
  EXPECT_NEAR(box.maxY(), d, 1e-4);
}

}  // namespace
