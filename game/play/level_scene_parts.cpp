#include "game/play/level_scene_parts.h"

#include <algorithm>

#include "engine/actions/action_interval.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/util/screen.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "game/play/game_state.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"

using namespace engine;

namespace levelscene {
namespace {

float anchorY(Node* n) { return n->isIgnoreAnchorForPosition() ? 0.f : n->getAnchorPoint().y; }

}  // namespace

BoardRoom boardRoom(Node* top, Node* bottom) {
  BoardRoom room;
  room.top = top ? static_cast<int>(top->getPosition().y - anchorY(top) * top->getContentSize().height) : 0;
  room.bottom = bottom ? static_cast<int>(bottom->getPosition().y + anchorY(bottom) * bottom->getContentSize().height)
                       : static_cast<int>(zorva::getSafeAreaRect().maxY());
  return room;
}

ScoreBar initScoreBar(Node* scene, Puzzle* puzzle, GameState* state) {
  ScoreBar out;
  if (auto* name = zorva::findChildById<Label>(scene, "level_name")) {
    if (UserData::shared()->isAllWorldsDone())
      name->setVisible(false);
    else
      name->setString(std::to_string(puzzle->getLevel()));
  }
  out.score = zorva::findChildById<Label>(scene, "label_score");
  out.controller = out.score ? zorva::ScoreController::create(out.score) : nullptr;
  if (out.controller) out.controller->setScore(state->score);
  out.bar = zorva::findChildById<ProgressTimer>(scene, "progress_star");
  const char* names[3] = {"star1", "star2", "star3"};
  const float w = out.bar ? out.bar->getContentSize().width * out.bar->getScaleX()
                          : Director::getInstance()->getVisibleSize().width;
  const float shift[3] = {6, 18, 30};
  for (int i = 0; i < 3; ++i) {
    out.stars[static_cast<size_t>(i)] = zorva::findChildById<Sprite>(scene, names[i]);
    if (Sprite* s = out.stars[static_cast<size_t>(i)]) s->setPositionX(w * state->getScoreSlot(i) - shift[i]);
  }
  return out;
}

void lightStars(const std::array<Sprite*, 3>& markers, int from, int to) {
  for (int i = std::max(0, from); i < std::min(3, to); ++i) {
    Sprite* s = markers[static_cast<size_t>(i)];
    if (!s) continue;
    s->setScale(0.5f);
    s->setSpriteFrame("game/pic_star_on.png");
    s->setLocalZOrder(400);
    s->runAction(Sequence::create(ScaleTo::create(0.2f, 1.5f), ScaleTo::create(0.2f, 1.f)));
  }
}

Puzzle* nextPuzzle(Puzzle* puzzle) {
  if (!puzzle) return nullptr;
  if (Puzzle* next = puzzle->getNext()) return next;
  WorldData* world = puzzle->getWorld() ? puzzle->getWorld()->getNext() : nullptr;
  return world && !world->getPuzzles().empty() ? world->getPuzzles().at(0) : nullptr;
}

}  // namespace levelscene
