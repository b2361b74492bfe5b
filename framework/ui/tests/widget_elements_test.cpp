// The element types that make the framework's widgets and the engine's UI controls: each built
// from a small layout, with its keys and their defaults checked on the node it makes.
#include <functional>
#include <ostream>
#include <string>

#include "engine/render/particle_system.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/touch_shield.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/test/fixtures_anim.h"
#include "engine/text/label.h"
#include "engine/ui/check_box.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/layout_container.h"
#include "engine/ui/list_view.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/calendar_view.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "framework/ui/widgets/spine_animation.h"
#include "ui_test_support.h"

namespace {

namespace fx = engine::test::fixtures;
using ui_test::json;

template <class T>
T* as(engine::Node* node) {
  auto* t = dynamic_cast<T*>(node);
  EXPECT_NE(t, nullptr);
  return t;
}

struct ElementCase {
  const char* name;
  const char* xml;
  // Null: the element yields no node.
  std::function<void(engine::Node*)> check;
};

void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }

class WidgetElementTest : public ui_test::UiTest, public ::testing::WithParamInterface<ElementCase> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fx::virtualSkeleton("spine/box", fx::skeleton({{"idle", 0.5f}, {"open", 1.0f}}, {{"lid", "lid"}},
                                                  {{"default", {{"lid", {"lid"}}}}, {"gold", {{"lid", {"lid"}}}}}));
    fx::virtualFile("fx/stars.plist", fx::particle(2, 1, 0.5f, 30));
    picture("particle.png", 4, 4);
    picture("ui/bar.png", 100, 20);
    fx::virtualSheet("sheets/widgets", {{"ui/box.png", {40, 40}}, {"ui/tick.png", {30, 30}}});
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/widgets.plist"));
  }
};

TEST_P(WidgetElementTest, KeysReachTheNode) {
  const ElementCase& c = GetParam();
  engine::Node* node = build(c.xml);
  if (!c.check) {
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), 0);
    return;
  }
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getParent(), scene());
  c.check(node);
}

using engine::ui::InputMode;
using engine::ui::LayoutContainer;
using engine::ui::ScrollView;

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetElementTest,
    ::testing::Values(
        ElementCase{"Spine",
                    "<Spine src=\"spine/box\" skin=\"gold\"><Animation name=\"open\" index=\"1\" repeat=\"false\"/>"
                    "<Animation name=\"idle\"/></Spine>",
                    [](engine::Node* n) {
                      auto* skeleton = as<zorva::SpineAnimation>(n)->getSkeleton();
                      ASSERT_NE(skeleton, nullptr);
                      EXPECT_EQ(skeleton->getSkinName(), "gold");
                      ASSERT_NE(skeleton->getCurrent(1), nullptr);
                      EXPECT_EQ(skeleton->getCurrent(1)->getAnimationName(), "open");
                      EXPECT_FALSE(skeleton->getCurrent(1)->getLoop());
                      ASSERT_NE(skeleton->getCurrent(0), nullptr);
                      EXPECT_EQ(skeleton->getCurrent(0)->getAnimationName(), "idle");
                      EXPECT_TRUE(skeleton->getCurrent(0)->getLoop()) << "repeat defaults to true";
                      EXPECT_EQ(n->getChildrenCount(), 1) << "animation entries make no nodes";
                    }},
        ElementCase{"Spine with a random player",
                    "<Spine src=\"spine/box\"><Random index=\"2\" minInterval=\"1\" maxInterval=\"3\">"
                    "<Item name=\"open\"/></Random></Spine>",
                    [](engine::Node* n) {
                      auto* skeleton = as<zorva::SpineAnimation>(n)->getSkeleton();
                      ASSERT_NE(skeleton->getCurrent(2), nullptr);
                      EXPECT_EQ(skeleton->getCurrent(2)->getAnimationName(), "open");
                      EXPECT_EQ(n->getChildrenCount(), 1) << "a Random entry makes no node";
                    }},
        ElementCase{"Spine without its files", "<Spine src=\"spine/missing\"/>", nullptr},
        ElementCase{"Particle", "<Particle src=\"fx/stars.plist\"/>",
                    [](engine::Node* n) {
                      auto* particles = as<engine::ParticleSystem>(n);
                      EXPECT_EQ(particles->getFile(), "fx/stars.plist");
                      EXPECT_EQ(particles->getTotalParticles(), 30);
                    }},
        ElementCase{"Particle without its file", "<Particle src=\"fx/missing.plist\"/>", nullptr},
        ElementCase{"ListView", "<ListView dir=\"horizontal\" itemMargin=\"8\"/>",
                    [](engine::Node* n) {
                      auto* list = as<engine::ui::ListView>(n);
                      EXPECT_EQ(list->getDirection(), ScrollView::Direction::Horizontal);
                      EXPECT_FLOAT_EQ(list->getItemMargin(), 8);
                    }},
        ElementCase{"ListView both ways", "<ListView dir=\"both\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<engine::ui::ListView>(n)->getDirection(), ScrollView::Direction::Both);
                    }},
        ElementCase{"ListView of an unknown direction", "<ListView dir=\"diagonal\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<engine::ui::ListView>(n)->getDirection(), ScrollView::Direction::None);
                    }},
        ElementCase{"CheckBox", "<CheckBox bg=\"ui/box.png\" cross=\"ui/tick.png\"/>",
                    [](engine::Node* n) {
                      auto* box = as<engine::ui::CheckBox>(n);
                      ASSERT_NE(box->getBackGroundBox(), nullptr);
                      EXPECT_EQ(box->getBackGroundBox()->getContentSize(), engine::Size(40, 40));
                      ASSERT_NE(box->getFrontCross(), nullptr);
                      EXPECT_EQ(box->getFrontCross()->getContentSize(), engine::Size(30, 30));
                    }},
        ElementCase{"EditBox",
                    "<EditBox size=\"300,60\" inputMode=\"EMAIL_ADDRESS\" placeHolderText=\"SETTING\" textSize=\"30\" "
                    "placeHolderTextSize=\"20\" textColor=\"#ff0000\" placeHolderTextColor=\"#00ff00\" "
                    "maxLength=\"12\" bold=\"true\"/>",
                    [](engine::Node* n) {
                      auto* box = as<engine::ui::EditBox>(n);
                      EXPECT_EQ(box->getContentSize(), engine::Size(300, 60));
                      EXPECT_NE(box->getBackground(), nullptr) << "an empty 9-slice background";
                      EXPECT_EQ(box->getInputMode(), InputMode::EmailAddress);
                      EXPECT_EQ(box->getPlaceholder(), "SETTING");
                      EXPECT_EQ(box->getFontSize(), 30);
                      EXPECT_EQ(box->getPlaceholderFontSize(), 20);
                      EXPECT_EQ(box->getFontColor(), engine::Color4B(255, 0, 0, 255));
                      EXPECT_EQ(box->getPlaceholderFontColor(), engine::Color4B(0, 255, 0, 255));
                      EXPECT_EQ(box->getMaxLength(), 12);
                      EXPECT_EQ(box->getFontName(), "fonts/Roboto-Bold.ttf");
                      EXPECT_EQ(box->getPlaceholderFontName(), "fonts/Roboto-Bold.ttf");
                      EXPECT_EQ(box->getTextHorizontalAlignment(), engine::TextHAlign::Left);
                    }},
        ElementCase{"EditBox of every listed input mode", "<EditBox inputMode=\"SINGLE_LINE\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<engine::ui::EditBox>(n)->getInputMode(), InputMode::SingleLine);
                      EXPECT_EQ(as<engine::ui::EditBox>(n)->getFontName(), "fonts/Roboto-Regular.ttf");
                    }},
        ElementCase{"EditBox of an unlisted input mode", "<EditBox inputMode=\"PASSWORD\"/>", nullptr},
        ElementCase{"Layout vertical", "<Layout orientation=\"vertical\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<LayoutContainer>(n)->getLayoutType(), LayoutContainer::Type::Vertical);
                    }},
        ElementCase{"Layout horizantal", "<Layout orientation=\"horizantal\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<LayoutContainer>(n)->getLayoutType(), LayoutContainer::Type::Horizontal);
                    }},
        ElementCase{"Layout relative", "<Layout orientation=\"relative\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<LayoutContainer>(n)->getLayoutType(), LayoutContainer::Type::Relative);
                    }},
        ElementCase{"Layout horizontal stays absolute", "<Layout orientation=\"horizontal\"/>",
                    [](engine::Node* n) {
                      EXPECT_EQ(as<LayoutContainer>(n)->getLayoutType(), LayoutContainer::Type::Absolute);
                    }},
        ElementCase{"Calendar", "<Calendar margin=\"1,2,3,4\"/>",
                    [](engine::Node* n) { EXPECT_EQ(as<zorva::CalendarView>(n)->margin, engine::Rect(1, 2, 3, 4)); }},
        ElementCase{"Calendar without a margin", "<Calendar/>",
                    [](engine::Node* n) { EXPECT_EQ(as<zorva::CalendarView>(n)->margin, engine::Rect()); }},
        ElementCase{"CircularProgress",
                    "<CircularProgress innerRadius=\"40\" outterRadius=\"50\" progressColor=\"#ff0000\" "
                    "progress=\"30\"/>",
                    [](engine::Node* n) {
                      auto* ring = as<zorva::CircularProgress>(n);
                      const zorva::CircularProgress::Options& o = ring->getOptions();
                      EXPECT_FLOAT_EQ(o.innerRadius, 40);
                      EXPECT_FLOAT_EQ(o.outerRadius, 50);
                      EXPECT_EQ(o.trackColor, engine::Color4F(engine::Color4B::WHITE)) << "white when absent";
                      EXPECT_EQ(o.progressColor, engine::Color4F(engine::Color4B(255, 0, 0, 255)));
                      EXPECT_EQ(o.trackImg, "");
                      EXPECT_FLOAT_EQ(ring->getProgress(), 30);
                      EXPECT_EQ(ring->getContentSize(), engine::Size(100, 100));
                    }},
        ElementCase{"ProgressTimer as a bar", "<ProgressTimer img=\"ui/bar.png\" percent=\"40\"/>",
                    [](engine::Node* n) {
                      auto* timer = as<zorva::ZorvaProgressTimer>(n);
                      EXPECT_EQ(timer->getType(), engine::ProgressTimer::Type::Bar);
                      EXPECT_EQ(timer->getMidpoint(), engine::Vec2(0, 0.5f)) << "fills from the left";
                      EXPECT_EQ(timer->getBarChangeRate(), engine::Vec2(1, 0));
                      EXPECT_FLOAT_EQ(timer->getPercentage(), 40);
                    }},
        ElementCase{"ProgressTimer radial", "<ProgressTimer img=\"ui/bar.png\" radial=\"true\" midpoint=\"0.5,0.25\"/>",
                    [](engine::Node* n) {
                      auto* timer = as<zorva::ZorvaProgressTimer>(n);
                      EXPECT_EQ(timer->getType(), engine::ProgressTimer::Type::Radial);
                      EXPECT_EQ(timer->getMidpoint(), engine::Vec2(0.5f, 0.25f));
                      EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
                    }},
        ElementCase{"ProgressTimer without its image", "<ProgressTimer img=\"ui/missing.png\"/>", nullptr}));

TEST_F(WidgetElementTest, AnEditBoxIsRightAlignedInRightToLeftLanguages) {
  useLanguage(zorva::LanguageType::Arabic);
  auto* box = as<engine::ui::EditBox>(build("<EditBox/>"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getTextHorizontalAlignment(), engine::TextHAlign::Right);
}

TEST_F(WidgetElementTest, AScoreControllerDrivesTheLabelItIsPlacedIn) {
  auto* label = as<engine::Label>(build("<Label text=\"0\"><ScoreController id=\"score\"/></Label>"));
  ASSERT_NE(label, nullptr);
  auto* score = zorva::findChildById<zorva::ScoreController>(label, "score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->getParent(), label);
  score->setScore(42);
  EXPECT_EQ(label->getString(), "42");
}

}  // namespace

TEST_F(WidgetElementTest, AButtonTakesItsKeysAndItsMaskFromTheLayout) {
  auto* plain = as<zorva::FlatButton>(build("<Button text=\"PLAY\" textSize=\"30\"/>"));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->getLabel(), nullptr);
  EXPECT_EQ(plain->getLabel()->getString(), "PLAY");
  EXPECT_EQ(plain->getChildByName("clipping_mask"), nullptr);

  auto* masked = as<zorva::FlatButton>(build("<Button text=\"OK\" mask=\"true\"/>"));
  ASSERT_NE(masked, nullptr);
  bool hasMask = false;
  for (engine::Node* child : masked->getChildren())
    hasMask |= child->getLocalZOrder() == 999 && child->getChildByName("clipping_mask") != nullptr;
  EXPECT_TRUE(hasMask) << "the pressed-state mask sits at z 999";

  // "mask" means nothing on other types.
  EXPECT_NE(build("<Container mask=\"true\"/>"), nullptr);
}

TEST_F(WidgetElementTest, AShallowTouchesElementClaimsEveryTouch) {
  engine::Node* shield = build("<ShallowTouches/>");
  ASSERT_NE(dynamic_cast<zorva::ShallowTouches*>(shield), nullptr);
  int below = 0;
  auto* listener = engine::TouchListener::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++below > 0; };
  engine::Node* floor = engine::Node::create();
  scene()->addChild(floor, -1);
  floor->getEventDispatcher()->addListener(listener, floor);
  h().tap({100, 100});
  EXPECT_EQ(below, 0);
}
