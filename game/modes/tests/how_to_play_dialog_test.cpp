// The how-to-play dialog through the harness: every page opened from the pause menu's route
// with its demo running, the lesson pages opened alone, the next button's light, and page
// changes in the middle of a demo, which must leave nothing of the old page's steps behind.
#include "game/modes/how_to_play_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/text/label.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/dialogs/menu_dialog.h"
#include "game/dialogs/tests/dialog_support.h"
#include "game/play/tile_sprite.h"
#include "game/skins/skin_manager.h"

namespace {

class HowToPlayDialogTest : public dialogs_test::DialogTest {
 protected:
  HowToPlayDialog* openMenu() {
    auto* d = zorva::show<HowToPlayDialog>();
    EXPECT_TRUE(d);
    h.step();
    return d;
  }

  engine::Node* named(const std::string& name, engine::Node* root) const { return h.find(name, root); }
  static bool gone(const TileSprite* t) { return t && t->getDisplayedOpacity() == 0; }
  std::string counter(HowToPlayDialog* d) const {
    auto* l = dynamic_cast<engine::Label*>(h.find("page_index", d));
    return l && l->isVisible() ? l->getString() : "";
  }
  static std::function<bool(engine::Node*)> spineNamed(const std::string& name) {
    return [name](engine::Node* n) { return n->getName() == name && dynamic_cast<zorva::SpineAnimation*>(n); };
  }
  // Where a node stands in the dialog's effect layer, the space the wand's lights fly in.
  engine::Vec2 inEffects(HowToPlayDialog* d, engine::Node* n) const {
    return h.find("effect_layer", d)->convertToNodeSpace(n->convertToWorldSpaceAR({0, 0}));
  }
  // A point against the wand light's path to a cell's tile: a curve from the wand button whose
  // two control points both sit at the midpoint pushed across by a fifth of the run across.
  struct OnPath {
    float u;        // the curve's parameter nearest the point
    float miss;     // the point's distance from the curve
    float offLine;  // its distance from the straight line between the ends
  };
  OnPath wandPath(HowToPlayDialog* d, int cell, const engine::Vec2& p) const {
    const engine::Vec2 s = inEffects(d, h.find("btn_wand", d));
    const engine::Vec2 e = inEffects(d, d->demoTile(cell));
    const engine::Vec2 c = (s + e) * 0.5f + engine::Vec2{(e.x - s.x) / 5, 0};
    OnPath best{0, 1e9f, 0};
    for (int i = 0; i <= 2000; ++i) {
      const float u = i / 2000.f, v = 1 - u;
      // With both control points at c, their weights 3uv^2 and 3u^2v add up to 3uv.
      const engine::Vec2 b = s * (v * v * v) + c * (3 * u * v) + e * (u * u * u);
      if (b.distance(p) < best.miss) best = {u, b.distance(p), 0};
    }
    const engine::Vec2 run = e - s, off = p - s;
    best.offLine = std::fabs(run.x * off.y - run.y * off.x) / run.length();
    return best;
  }
  // One bomb picture in the whole dialog, shown, on the bomb tile and no bigger than the tile.
  bool wandBombPopsOnce(HowToPlayDialog* d) const {
    const auto pops = h.findAll([](engine::Node* n) { return n->getName() == "demo_wand_bomb"; }, d);
    if (pops.size() != 1) return false;
    const engine::Node* pop = pops.front();
    TileSprite* bombTile = d->demoTile(7);
    return pop->getDisplayedOpacity() > 0 && pop->getPosition().distance(inEffects(d, bombTile)) < 0.5f &&
           pop->getScale() > 0 && pop->getScale() <= bombTile->getScale() + 1e-4f;
  }
  void goTo(HowToPlayDialog* d, int page) {
    while (d->getPage() < page) d->nextPage();
    while (d->getPage() > page) d->prevPage();
  }
};

TEST_F(HowToPlayDialogTest, EveryPageRunsItsDemoAndStartsItOverWithoutEnd) {
  // The pause menu's how-to-play button opens it.
  auto* menu = zorva::show<MenuDialog>();
  ASSERT_TRUE(menu);
  h.advance(0.5f);
  engine::Node* button = h.find("btn_tutorial", menu);
  ASSERT_TRUE(button);
  h.tapNode(button);
  h.step();
  auto* d = dynamic_cast<HowToPlayDialog*>(h.find("how_to_play"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->getPage(), 1);
  EXPECT_EQ(counter(d), "1/8");
  EXPECT_FALSE(h.find("btn_prev", d)->isVisible());
  EXPECT_TRUE(h.find("btn_next", d)->isVisible());

  struct Case {
    int page;
    float at;  // seconds into the page's demo
    const char* what;
    std::function<bool(HowToPlayDialog*)> shows;
  };
  const int activeSkin = SkinManager::shared()->getIndex(SkinManager::shared()->getActiveTileSkin());
  const Case cases[] = {
      {1, 1.8f, "the correct pair is matched and leaves", [](HowToPlayDialog* d) { return gone(d->demoTile(7)) && gone(d->demoTile(13)); }},
      {1, 4.2f, "the wrong pair's path of three turns is crossed out",
       [this](HowToPlayDialog* d) {
         return h.find("demo_wrong_path", d) &&
                h.findAll([](engine::Node* n) { return n->getName() == "demo_turn"; }, d).size() == 3;
       }},
      {1, 6.3f, "the correct pair comes back before the finger points at it again",
       [](HowToPlayDialog* d) { return !gone(d->demoTile(7)) && d->demoTile(7)->getDisplayedOpacity() == 255; }},
      {2, 1.7f, "the blocked pair's straight path is crossed out",
       [this](HowToPlayDialog* d) { return h.find("demo_wrong_path", d) && !h.find("demo_turn", d); }},
      {3, 3.5f, "the rocket clears two more tiles", [](HowToPlayDialog* d) { return gone(d->demoTile(9)) && gone(d->demoTile(10)); }},
      {3, 3.5f, "each cleared tile takes a hammer blow",
       [this](HowToPlayDialog* d) { return h.findAll(spineNamed("demo_spine_hammer"), d).size() == 2; }},
      {4, 2.6f, "the bomb explodes under the game-over picture",
       [this](HowToPlayDialog* d) { return h.find("demo_over", d) && h.find("demo_over", d)->getDisplayedOpacity() > 0; }},
      {4, 2.3f, "the blast plays on the bomb tile",
       [this](HowToPlayDialog* d) {
         const auto blasts = h.findAll(spineNamed("demo_spine_bomb"), d);
         return blasts.size() == 1 && blasts.front()->getParent() == d->demoTile(3);
       }},
      // The page loops by its countdown alone, so a blast that stayed would pile up.
      {4, 3.0f, "the blast leaves once played", [this](HowToPlayDialog* d) { return h.findAll(spineNamed("demo_spine_bomb"), d).empty(); }},
      {5, 1.5f, "the wand's lights fly to the pair", [this](HowToPlayDialog* d) { return h.find("demo_wand_light", d) != nullptr; }},
      {5, 1.5f, "each light trails its two particle systems",
       [this](HowToPlayDialog* d) {
         const auto lights = h.findAll([](engine::Node* n) { return n->getName() == "demo_wand_light"; }, d);
         return lights.size() == 2 && std::all_of(lights.begin(), lights.end(), [this](engine::Node* l) {
                  return h.findAll([](engine::Node* n) { return dynamic_cast<engine::ParticleSystem*>(n) != nullptr; }, l).size() == 2;
                });
       }},
      // Eased out: at half the flight time a light is three quarters along its curve.
      {5, 1.55f, "the lights swing out on a curve to the pair",
       [this](HowToPlayDialog* d) {
         const auto lights = h.findAll([](engine::Node* n) { return n->getName() == "demo_wand_light"; }, d);
         std::vector<int> reached;
         for (engine::Node* light : lights)
           for (int cell : {7, 13}) {
             const OnPath o = wandPath(d, cell, light->getPosition());
             if (o.miss < 1.5f && o.offLine > 10 && std::fabs(o.u - 0.75f) < 0.03f) reached.push_back(cell);
           }
         std::sort(reached.begin(), reached.end());
         return lights.size() == 2 && reached == std::vector<int>{7, 13};
       }},
      {5, 2.3f, "the pair with the bomb leaves", [](HowToPlayDialog* d) { return gone(d->demoTile(7)) && gone(d->demoTile(13)); }},
      {5, 2.3f, "the bomb's picture pops up on the bomb tile", [this](HowToPlayDialog* d) { return wandBombPopsOnce(d); }},
      {5, 2.8f, "the pop shrinks away", [this](HowToPlayDialog* d) { return !h.find("demo_wand_bomb", d); }},
      // The page has started over at 3.6 s and its lights landed again.
      {5, 5.9f, "the next cycle pops the bomb once more, and only once", [this](HowToPlayDialog* d) { return wandBombPopsOnce(d); }},
      {6, 1.4f, "the change ends on the skin the game had",
       [activeSkin](HowToPlayDialog*) { return SkinManager::shared()->getIndex(SkinManager::shared()->getActiveTileSkin()) == activeSkin; }},
      {7, 2.0f, "the tiles move to other cells",
       [](HowToPlayDialog* d) { return d->demoTile(1)->getPosition() == d->getTilePosition(7); }},
      {8, 2.5f, "the hint pair pulses with its path", [this](HowToPlayDialog* d) { return h.find("demo_hint_light", d) && h.find("demo_path", d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    goTo(d, c.page);
    d->resetStep();
    d->showStep(c.page);
    h.advance(c.at);
    EXPECT_EQ(counter(d), std::to_string(c.page) + "/8");
    EXPECT_TRUE(c.shows(d));
  }
  EXPECT_FALSE(h.find("btn_next", d)->isVisible()) << "the last page has no next";
  // The demo of a page plays again: page 8's cycle is 1.2 s + 3.4 s, then its hint is drawn anew.
  h.advance(2.5f);
  EXPECT_FALSE(h.find("demo_hint_light", d)) << "the page started over";
  h.advance(1.f);
  EXPECT_EQ(d->getPage(), 8);
  EXPECT_TRUE(h.find("demo_hint_light", d));
}

TEST_F(HowToPlayDialogTest, APageChangeMidDemoCancelsEveryStepTheOldPageLeftPending) {
  struct Case {
    int from;
    float after;  // seconds into the old page's demo
    const char* what;
    std::function<bool(HowToPlayDialog*)> leftover;
  };
  const Case cases[] = {
      // The wand acts at 1.2 s: it must not take the change page's tiles.
      {5, 1.1f, "the wand's use", [this](HowToPlayDialog* d) { return gone(d->demoTile(7)) || h.find("demo_wand_light", d); }},
      // The rocket page's hand starts at 0.5 s: it must not appear on the bomb page.
      {3, 0.4f, "the rocket page's hand", [this](HowToPlayDialog* d) { return h.find("demo_finger", d) != nullptr; }},
      // The bomb's countdown: its explosion must not reach the wand page.
      {4, 1.9f, "the bomb's explosion", [this](HowToPlayDialog* d) { return h.find("demo_over", d) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HowToPlayDialog* d = openMenu();
    ASSERT_TRUE(d);
    goTo(d, c.from);
    d->resetStep();
    d->showStep(c.from);
    h.advance(c.after);
    d->nextPage();
    ASSERT_EQ(d->getPage(), c.from + 1);
    h.advance(0.5f);
    EXPECT_FALSE(c.leftover(d));
    d->dismiss();
    h.advance(1.f);
  }
}

TEST_F(HowToPlayDialogTest, ALessonOpensItsOnePageWithoutNavigation) {
  for (int teach : {HowToPlayDialog::kTeachRocket, HowToPlayDialog::kTeachBomb}) {
    auto* d = zorva::show<HowToPlayDialog>(teach);
    ASSERT_TRUE(d);
    h.step();
    EXPECT_EQ(d->getPage(), teach == HowToPlayDialog::kTeachRocket ? HowToPlayDialog::kRocketPage : HowToPlayDialog::kBombPage);
    EXPECT_FALSE(h.find("btn_prev", d)->isVisible());
    EXPECT_FALSE(h.find("btn_next", d)->isVisible());
    EXPECT_EQ(counter(d), "");
    // The one page keeps playing: the bomb explodes every 3.8 s, the rocket page starts over.
    h.advance(8.f);
    EXPECT_EQ(d->getPage(), teach == HowToPlayDialog::kTeachRocket ? HowToPlayDialog::kRocketPage : HowToPlayDialog::kBombPage);
    int result = -1;
    d->setCallback([&](int code) { result = code; });
    h.tapNode(h.find("btn_close", d));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(h.runUntil([&] { return !h.find("how_to_play"); }, 2));
  }
}

TEST_F(HowToPlayDialogTest, TheNextButtonsLightShowsUntilNextIsFirstPressedOnTheWandPage) {
  HowToPlayDialog* d = openMenu();
  ASSERT_TRUE(d);
  engine::Node* next = h.find("btn_next", d);
  goTo(d, 4);
  EXPECT_FALSE(next->getChildByName("next_light"));
  d->nextPage();
  ASSERT_EQ(d->getPage(), 5);
  EXPECT_TRUE(next->getChildByName("next_light"));
  d->nextPage();
  EXPECT_FALSE(next->getChildByName("next_light"));
  EXPECT_FLOAT_EQ(next->getScale(), 1.f);
  EXPECT_FALSE(Settings::getBool(Settings::kHowToPlayFirstShowLight, true));
  d->prevPage();
  EXPECT_FALSE(next->getChildByName("next_light")) << "never shown again";
}

TEST_F(HowToPlayDialogTest, EveryPageDrawsFromSheetsTheDialogHoldsItselfAndLetsThemGoWhenClosed) {
  // The fixture's scene holds no sheet: the demo's board pictures come from the dialog's hold.
  ASSERT_FALSE(engine::SpriteFrameCache::getInstance()->findFrame("game/select.png"));
  HowToPlayDialog* d = openMenu();
  ASSERT_TRUE(d);
  for (int page = 1; page <= HowToPlayDialog::kPages; ++page) {
    goTo(d, page);
    h.advance(5.f);  // through each page's demo
  }
  for (const char* fault : {"cannot load", "cannot read", "yields no node"})
    EXPECT_FALSE(engine::logcap::contains(fault)) << "a picture, skeleton or particle the demo lacks: " << fault;
  h.tapNode(h.find("btn_close", d));
  ASSERT_TRUE(h.runUntil([&] { return !h.find("how_to_play"); }, 2));
  EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->findFrame("game/select.png")) << "the dialog's hold is released";
}

}  // namespace
