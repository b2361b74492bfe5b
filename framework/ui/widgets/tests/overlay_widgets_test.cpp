// The waiting overlay, the picture preview and the alert badge through the harness, over the
// repository's own layout and skeleton files.
#include <string>

#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/color_layer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "engine/test/fixtures.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/alert_badge.h"
#include "framework/ui/widgets/picture_preview.h"
#include "framework/ui/widgets/spine_animation.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "widget_test_support.h"

namespace fx = engine::test::fixtures;
using zorva::exp::LoadingLayer;

namespace {

// A running scene over the shipped assets, with a node below everything that counts the touches
// and back keys reaching it.
class OverlayTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    config.assetRoots = {engine::test::assetsDir()};
    WidgetTest::SetUp();
    below = engine::Node::create();
    scene()->addChild(below);
    auto* touches = engine::TouchListener::create();
    touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++belowTouches;
      return true;
    };
    below->getEventDispatcher()->addListener(touches, below);
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++belowKeys; };
    below->getEventDispatcher()->addListener(keys, below);
  }
  void TearDown() override {
    LoadingLayer::setContentLayout("mellix/layout/loading_layer.xml");
    WidgetTest::TearDown();
  }

  LoadingLayer* overlay(engine::Node* in = nullptr) {
    engine::Node* parent = in ? in : scene();
    return dynamic_cast<LoadingLayer*>(parent->getChildByName(LoadingLayer::kNodeName));
  }
  std::vector<engine::Node*> overlays() {
    return h().findAll([](engine::Node* n) { return dynamic_cast<LoadingLayer*>(n) != nullptr; });
  }
  static uint8_t textOpacity(LoadingLayer* layer) {
    auto* label = zorva::findChildById<engine::Label>(layer->getContent(), "label_desc");
    return label ? label->getDisplayedOpacity() : 255;
  }

  engine::Node* below = nullptr;
  int belowTouches = 0;
  int belowKeys = 0;
};

TEST_F(OverlayTest, DimFadesInAtOnceAndTheTextAfterItsDelay) {
  LoadingLayer::show("Signing in", 1.0f);
  LoadingLayer* layer = overlay();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getLocalZOrder(), 1001);
  ASSERT_NE(layer->getContent(), nullptr);
  auto* label = zorva::findChildById<engine::Label>(layer->getContent(), "label_desc");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Signing in");
  EXPECT_EQ(layer->getOpacity(), 0);

  h().advance(0.1f);
  EXPECT_NEAR(layer->getOpacity(), 51, 1);
  h().advance(0.1f);
  EXPECT_EQ(layer->getOpacity(), 102);
  h().advance(0.75f);
  EXPECT_EQ(textOpacity(layer), 0) << "still waiting at 0.95 s";
  h().advance(0.15f);
  EXPECT_NEAR(textOpacity(layer), 127, 2) << "half way into its fade-in at 1.1 s";
  h().advance(0.1f);
  EXPECT_EQ(textOpacity(layer), 255);

  // The overlay blocks every touch and the back key.
  h().tap({375, 667});
  h().pressBack();
  EXPECT_EQ(belowTouches, 0);
  EXPECT_EQ(belowKeys, 0);
}

TEST_F(OverlayTest, ADismissWithinTheDelayStopsTheTextAndFadesEverythingOut) {
  LoadingLayer::show("Signing in", 1.0f);
  LoadingLayer* layer = overlay();
  ASSERT_NE(layer, nullptr);
  engine::RefPtr<LoadingLayer> keep(layer);
  h().advance(0.5f);
  LoadingLayer::dismiss();
  EXPECT_EQ(layer->getContent()->getActionByTag(LoadingLayer::kContentActionTag), nullptr);
  EXPECT_TRUE(layer->isCascadeOpacityEnabled());
  h().advance(0.1f);
  EXPECT_NEAR(layer->getOpacity(), 51, 1);
  EXPECT_EQ(layer->getParent(), scene());
  h().advance(0.1f);
  EXPECT_EQ(layer->getParent(), nullptr) << "removed after 0.2 s";
  EXPECT_EQ(textOpacity(layer), 0) << "the text never showed";
  h().tap({375, 667});
  EXPECT_EQ(belowTouches, 1) << "touches reach the scene again";
}

TEST_F(OverlayTest, OneOverlayAtATimeAndANewOneWhileTheOldFades) {
  LoadingLayer::dismiss();  // none shown: nothing happens
  LoadingLayer::show("first", 0);
  LoadingLayer::show("second", 2.0f);
  ASSERT_EQ(overlays().size(), 1u);
  LoadingLayer* first = overlay();
  EXPECT_EQ(zorva::findChildById<engine::Label>(first->getContent(), "label_desc")->getString(), "first");

  // Asked for again while the first one fades out: a fresh one shows, and a dismissal reaches
  // only the fresh one.
  h().advance(0.5f);
  LoadingLayer::dismiss();
  EXPECT_EQ(overlay(), nullptr);
  LoadingLayer::show("again", 0);
  LoadingLayer* second = overlay();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  h().advance(0.3f);
  ASSERT_EQ(overlays().size(), 1u) << "the faded one is gone";
  EXPECT_EQ(overlays()[0], second);
  h().tap({375, 667});
  EXPECT_EQ(belowTouches, 0);
  LoadingLayer::dismiss();
  h().advance(0.3f);
  EXPECT_TRUE(overlays().empty());
}

TEST_F(OverlayTest, ShownDuringATransitionItStaysOnTheIncomingScene) {
  auto* next = engine::Scene::create();
  engine::Director::getInstance()->replaceScene(engine::SceneTransition::create(1.0f, next));
  h().step();
  ASSERT_TRUE(h().runningScene()->isTransition());
  LoadingLayer::show(0);
  ASSERT_NE(overlay(next), nullptr);
  EXPECT_EQ(overlay(), nullptr) << "not on the outgoing scene";
  h().advance(1.2f);
  ASSERT_EQ(h().runningScene(), next);
  ASSERT_NE(overlay(next), nullptr);
  EXPECT_TRUE(overlay(next)->isRunning());
  LoadingLayer::dismiss();
  h().advance(0.3f);
  EXPECT_EQ(next->getChildByName(LoadingLayer::kNodeName), nullptr);
}

TEST_F(OverlayTest, WithoutItsLayoutOrItsLabelTheOverlayStillBlocks) {
  fx::virtualFile("mellix/layout/plain.xml", "<Container size=\"-1,-1\"/>");
  const struct {
    const char* layout;
    bool content;
  } cases[] = {{"mellix/layout/missing.xml", false}, {"mellix/layout/plain.xml", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    LoadingLayer::setContentLayout(c.layout);
    LoadingLayer::show("text", 0);
    LoadingLayer* layer = overlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContent() != nullptr, c.content);
    h().advance(0.3f);
    h().tap({375, 667});
    EXPECT_EQ(belowTouches, 0);
    LoadingLayer::dismiss();
    h().advance(0.3f);
  }
  EXPECT_TRUE(engine::logcap::contains("[Loading] no content from mellix/layout/missing.xml"));
}

// ---- picture preview

TEST_F(OverlayTest, APictureIsFittedIntoTheVisibleArea) {
  const struct {
    int w, h;
    engine::Size shown;
  } cases[] = {{2000, 1000, {750, 375}}, {800, 1000, {750, 1000}}, {300, 200, {300, 200}}, {600, 3000, {267, 1334}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const std::string file = "pictures/" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    fx::virtualFile(file, fx::png(c.w, c.h));
    auto* view = zorva::show<zorva::PictureView>(file);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLocalZOrder(), zorva::kPopupLocalZ);
    EXPECT_EQ(view->getContentSize(), (engine::Size{750, 1334}));
    EXPECT_EQ(view->getPosition(), (engine::Vec2{375, 667}));
    ASSERT_NE(view->getPicture(), nullptr);
    EXPECT_NEAR(view->getPicture()->getContentSize().width, c.shown.width, 0.5f);
    EXPECT_NEAR(view->getPicture()->getContentSize().height, c.shown.height, 0.5f);
    EXPECT_EQ(view->getPicture()->getPosition(), (engine::Vec2{375, 667}));
    view->removeFromParent();
  }
  auto* missing = zorva::show<zorva::PictureView>("pictures/none.png");
  ASSERT_NE(missing, nullptr) << "a picture that cannot load leaves the preview black";
  EXPECT_EQ(missing->getPicture(), nullptr);
}

TEST_F(OverlayTest, TheBackKeyClosesThePreviewOnceAndTouchesStayOnIt) {
  fx::virtualFile("pictures/p.png", fx::png(100, 100));
  auto* view = zorva::show<zorva::PictureView>("pictures/p.png");
  ASSERT_NE(view, nullptr);
  engine::RefPtr<zorva::PictureView> keep(view);
  h().step();
  h().keyDown(engine::KeyCode::Menu);
  h().keyUp(engine::KeyCode::Menu);
  h().touchDown({100, 100});
  EXPECT_EQ(belowTouches, 0) << "the preview takes every touch";
  h().touchCancel();
  EXPECT_FALSE(view->isClosing()) << "other keys and a touch that does not end do nothing";

  const int keysAtFirstPress = belowKeys;
  h().pressBack();
  ASSERT_TRUE(view->isClosing());
  EXPECT_EQ(belowKeys, keysAtFirstPress) << "the back key closes the preview alone";
  h().advance(0.05f);
  EXPECT_NEAR(view->getOpacity(), 127, 2);
  EXPECT_NEAR(view->getScale(), 0.5f, 0.01f);
  const int keysBefore = belowKeys;
  h().pressBack();  // during the fade
  view->dismiss();
  EXPECT_EQ(belowKeys, keysBefore) << "the shield holds the back key back";
  EXPECT_EQ(h().findAll([](engine::Node* n) { return dynamic_cast<zorva::ShallowTouches*>(n) != nullptr; }, view).size(), 1u);
  EXPECT_EQ(view->runningActionCount(), 1u);
  h().advance(0.05f);
  EXPECT_EQ(view->getParent(), nullptr);
}

TEST_F(OverlayTest, ATouchClosesThePreview) {
  fx::virtualFile("pictures/p.png", fx::png(100, 100));
  auto* view = zorva::show<zorva::PictureView>("pictures/p.png");
  ASSERT_NE(view, nullptr);
  h().step();
  h().tap({20, 20});
  EXPECT_EQ(belowTouches, 0);
  EXPECT_TRUE(view->isClosing());
  h().advance(0.2f);
  EXPECT_TRUE(h().findAll([](engine::Node* n) { return dynamic_cast<zorva::PictureView*>(n) != nullptr; }).empty());
}

// ---- badge

TEST_F(OverlayTest, TheBadgePopsInThenLoopsAfterOneSecond) {
  auto* badge = zorva::make<RedDot>(scene());
  ASSERT_NE(badge, nullptr);
  auto* animation = dynamic_cast<zorva::SpineAnimation*>(badge->getChildren().at(0));
  ASSERT_NE(animation, nullptr) << "the shipped skeleton loads";
  engine::skel::SkeletonAnimation* skeleton = animation->getSkeleton();
  ASSERT_NE(skeleton->getCurrent(1), nullptr);
  EXPECT_EQ(skeleton->getCurrent(1)->getAnimationName(), "1_show");
  EXPECT_FALSE(skeleton->getCurrent(1)->getLoop());
  EXPECT_TRUE(badge->isScheduled("start_loop"));

  h().advance(0.9f);
  EXPECT_EQ(skeleton->getCurrent(1)->getAnimationName(), "1_show");
  h().advance(0.15f);
  EXPECT_EQ(skeleton->getCurrent(1)->getAnimationName(), "2_loop");
  EXPECT_TRUE(skeleton->getCurrent(1)->getLoop());
  h().advance(2.5f);
  EXPECT_EQ(skeleton->getCurrent(1)->getAnimationName(), "2_loop");

  badge->setOpacity(100);
  EXPECT_EQ(skeleton->getDisplayedOpacity(), 100) << "the badge fades as one";
}

}  // namespace
