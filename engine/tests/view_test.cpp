#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/application.h"
#include "engine/platform/gl_view.h"
#include "engine/platform/glue.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;
using engine::test::HarnessConfig;

namespace {

// The start-up rule the game applies to its frame: the design area keeps the screen's aspect
// ratio, with 750 the least width and 1334 the least height.
Size designFor(Size frame) {
  float r = frame.width / frame.height;
  if (r < 0.5622189f) return {750, 750 / r};
  return {1334 * r, 1334};
}

// Views made here are autoreleased; no frame drains the pool for them.
struct GLViewTest : ::testing::Test {
  void TearDown() override { AutoreleasePool::current().drain(); }
};

TEST_F(GLViewTest, ShowAllOnTheGamesDesignRule) {
  struct Case {
    Size frame;
    Size design;
    float scale;
  };
  const std::vector<Case> cases = {
      {{1080, 2400}, {750, 1666.667f}, 1.44f},
      {{1440, 3200}, {750, 1666.667f}, 1.92f},
      {{1080, 1920}, {750.375f, 1334}, 1.439280f},
      {{750, 1334}, {750, 1334}, 1},
      {{720, 1280}, {750.375f, 1334}, 0.959520f},
      {{1536, 2048}, {1000.5f, 1334}, 1.535232f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height));
    RefPtr<GLView> v = GLView::createWithFrame("t", {0, 0, c.frame.width, c.frame.height});
    Size d = designFor(c.frame);
    EXPECT_NEAR(d.width, c.design.width, 1e-2);
    EXPECT_NEAR(d.height, c.design.height, 1e-2);
    v->setDesignResolution(d.width, d.height, ResolutionPolicy::ShowAll);
    EXPECT_NEAR(v->getScaleX(), c.scale, 1e-4);
    EXPECT_EQ(v->getScaleX(), v->getScaleY());
    EXPECT_EQ(v->getVisibleSize(), d) << "show-all: the visible size is the design size";
    EXPECT_EQ(v->getVisibleOrigin(), Vec2(0, 0));
    Rect vp = v->getViewport();
    EXPECT_NEAR(vp.size.width, c.frame.width, 1e-2);
    EXPECT_NEAR(vp.size.height, c.frame.height, 1e-2);
  }
}

TEST_F(GLViewTest, ShowAllLetterboxesADifferentAspectCentred) {
  RefPtr<GLView> v = GLView::createWithFrame("t", {0, 0, 1080, 1920});
  v->setDesignResolution(750, 1334, ResolutionPolicy::ShowAll);
  float scale = 1920.f / 1334;
  EXPECT_FLOAT_EQ(v->getScaleX(), scale);
  Rect vp = v->getViewport();
  EXPECT_NEAR(vp.size.width, 750 * scale, 1e-3);
  EXPECT_NEAR(vp.origin.x, (1080 - 750 * scale) / 2, 1e-3);
  EXPECT_NEAR(vp.origin.y, 0, 1e-3);
  EXPECT_EQ(v->getVisibleSize(), Size(750, 1334));
  // The left bar is outside the design area; the viewport edge is world x = 0.
  Vec2 w = v->framePixelsToWorld({vp.origin.x, 1920});
  EXPECT_NEAR(w.x, 0, 1e-3);
  EXPECT_NEAR(w.y, 0, 1e-3);
}

TEST_F(GLViewTest, OtherPolicies) {
  RefPtr<GLView> v = GLView::createWithFrame("t", {0, 0, 1000, 1000});
  v->setDesignResolution(500, 250, ResolutionPolicy::ExactFit);
  EXPECT_FLOAT_EQ(v->getScaleX(), 2);
  EXPECT_FLOAT_EQ(v->getScaleY(), 4);
  EXPECT_EQ(v->getVisibleSize(), Size(500, 250));

  v->setDesignResolution(500, 250, ResolutionPolicy::NoBorder);
  EXPECT_FLOAT_EQ(v->getScaleX(), 4);
  EXPECT_EQ(v->getVisibleSize(), Size(250, 250));
  EXPECT_EQ(v->getVisibleOrigin(), Vec2(125, 0));

  v->setDesignResolution(500, 250, ResolutionPolicy::FixedHeight);
  EXPECT_FLOAT_EQ(v->getScaleX(), 4);
  EXPECT_EQ(v->getDesignResolution(), Size(250, 250));

  v->setDesignResolution(500, 250, ResolutionPolicy::FixedWidth);
  EXPECT_FLOAT_EQ(v->getScaleY(), 2);
  EXPECT_EQ(v->getDesignResolution(), Size(500, 500));
  v->setFrameSize(1000, 500);
  EXPECT_EQ(v->getDesignResolution(), Size(500, 250)) << "a new frame size recomputes from the asked design";

  v->setDesignResolution(0, 100, ResolutionPolicy::ShowAll);
  EXPECT_TRUE(logcap::contains("[GLView] design resolution"));
  EXPECT_EQ(v->getResolutionPolicy(), ResolutionPolicy::FixedWidth) << "a refused resolution changes nothing";
}

TEST_F(GLViewTest, FramePixelsBecomeWorldPositionsWithYUp) {
  RefPtr<GLView> v = GLView::createWithFrame("t", {0, 0, 1080, 2400});
  v->setDesignResolution(750, 750 / 0.45f, ResolutionPolicy::ShowAll);
  struct Case {
    Vec2 px, world;
  };
  for (const Case& c : std::vector<Case>{{{540, 1200}, {375, 833.333f}},
                                         {{0, 0}, {0, 1666.667f}},
                                         {{1080, 2400}, {750, 0}},
                                         {{144, 2256}, {100, 100}}}) {
    Vec2 w = v->framePixelsToWorld(c.px);
    EXPECT_NEAR(w.x, c.world.x, 1e-2);
    EXPECT_NEAR(w.y, c.world.y, 1e-2);
  }

  std::vector<TouchPoint> got;
  TouchPhase phase = TouchPhase::Cancelled;
  v->setTouchHandler([&](TouchPhase p, const std::vector<TouchPoint>& points) {
    phase = p;
    got = points;
  });
  intptr_t ids[] = {7, 8};
  float xs[] = {540, 0};
  float ys[] = {1200, 2400};
  v->handleTouchesBegin(2, ids, xs, ys);
  EXPECT_EQ(phase, TouchPhase::Began);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].id, 8);
  EXPECT_NEAR(got[0].location.y, 833.333f, 1e-2);
  v->handleTouchesEnd(1, ids, xs, ys);
  EXPECT_EQ(phase, TouchPhase::Ended);
  EXPECT_EQ(got.size(), 1u);
}

// An application the way the game makes one: it sets the context attributes, makes its view
// when none exists, applies the design rule and runs a first scene.
class App : public Application {
 public:
  explicit App(std::vector<std::string>* journal) : journal_(journal) {}
  void initContextAttributes() override {
    journal_->push_back("attributes");
    GLView::setContextAttributes({8, 8, 8, 8, 24, 8, 0});
  }
  bool onLaunch() override {
    journal_->push_back("launch");
    Director* d = Director::getInstance();
    if (!d->getView()) d->setView(GLView::create("Crodmere"));
    Size frame = d->getView()->getFrameSize();
    Size design = designFor(frame);
    d->getView()->setDesignResolution(design.width, design.height, ResolutionPolicy::ShowAll);
    d->runWithScene(Scene::create());
    return true;
  }
  void onEnterBackground() override {
    journal_->push_back("background");
    Director::getInstance()->stopAnimation();
  }
  void onEnterForeground() override {
    journal_->push_back("foreground");
    Director::getInstance()->startAnimation();
  }

 private:
  std::vector<std::string>* journal_;
};

TEST(Glue, StartsTheApplicationAndRunsItsFrames) {
  std::vector<std::string> journal;
  std::unique_ptr<App> app;
  Harness h(HarnessConfig{.frameSize = {1080, 2400}});
  ASSERT_TRUE(h.launch([&] {
    journal.push_back("entry point");
    app = std::make_unique<App>(&journal);
  }));
  EXPECT_EQ(journal, (std::vector<std::string>{"entry point", "attributes", "launch"}));
  EXPECT_EQ(Application::getInstance(), app.get());
  EXPECT_EQ(GLView::getContextAttributes(), (ContextAttributes{8, 8, 8, 8, 24, 8, 0}));
  GLView* view = Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getViewName(), "Crodmere");
  EXPECT_EQ(view->getFrameSize(), Size(1080, 2400));
  EXPECT_NEAR(Director::getInstance()->getVisibleSize().height, 1666.667f, 1e-2);
  EXPECT_NEAR(Director::getInstance()->getWindowSize().width, 750, 1e-3);

  EXPECT_TRUE(glue::step(1.f / 60));
  ASSERT_NE(h.runningScene(), nullptr);
  EXPECT_NEAR(h.runningScene()->getContentSize().height, 1666.667f, 1e-2);

  glue::pause();
  h.step(5);
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 1u) << "the background hook stopped the loop";
  glue::resume();
  h.step(5);
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 6u);
  EXPECT_EQ(journal.back(), "foreground");

  Director::getInstance()->end();
  EXPECT_FALSE(glue::step(1.f / 60));
}

TEST(Glue, AnExistingViewIsUsedAsItIs) {
  std::vector<std::string> journal;
  Harness h(HarnessConfig{.frameSize = {1536, 2048}, .createGLView = true});
  GLView* existing = Director::getInstance()->getView();
  ASSERT_NE(existing, nullptr);
  App app(&journal);
  ASSERT_TRUE(h.launch());
  EXPECT_EQ(Director::getInstance()->getView(), existing);
  EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, 1000.5f, 1e-2);
}

TEST(Glue, WithoutAnApplicationNothingLaunches) {
  EXPECT_FALSE(glue::start({}));
  EXPECT_TRUE(logcap::contains("[glue] no application object"));
  glue::pause();  // nothing to tell; no crash
  glue::resume();
  Director::destroyInstance();
}

}  // namespace
