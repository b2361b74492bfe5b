/*
 * Plays the flip mode from repeated frame() calls, with at most one tap in each. An open offer is
 * answered first, then a new scene is attached, which resets the memory and registers the bot as
 * listener. A pair takes two steps: second_ holds the card still to turn and nextAt_ the earliest
 * time for the next action. A result comes from the win callback or from the scene going away
 * without a win, and waits until takeResult() hands it out once.
 */
#include "tools/sim/flip_bot.h"

#include <vector>

#include "engine/scene/director.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "game/modes/flip_enter_dialog.h"
#include "game/modes/flip_game_scene.h"
#include "game/play/puzzle.h"
#include "host/desktop_java_side.h"

namespace {

// A human pace: a look at the board between pairs, and a beat between the two cards of a pair.
constexpr double kBetweenPairs = 0.9;
constexpr double kBetweenCards = 0.45;
// The offer pops in before its buttons answer.
constexpr double kOfferRead = 0.8;

FlipEnterDialog* openOffer() {
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  // During a transition no offer is reported, and below a dismissing one is passed over, so the
  // bot does not tap an offer that is already closing.
  if (!running || running->isTransition()) return nullptr;
  for (engine::Node* c : running->getChildren())
    if (auto* d = dynamic_cast<FlipEnterDialog*>(c); d && !d->isDismissing()) return d;
  return nullptr;
}

}  // namespace

bool FlipBot::offerOpen() { return openOffer() != nullptr; }

FlipBot::FlipBot(uint32_t seed, Write write, Tap tap) : write_(std::move(write)), tap_(std::move(tap)), rng_(seed) {}

FlipBot::~FlipBot() {
  // scene_ may point to a scene that is already gone, so it is compared with the current one
  // before it is used.
  if (scene_ && FlipGameScene::getCurrent() == scene_) scene_->setObserver(nullptr);
}

void FlipBot::enable() {
  engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
  config.intConfig["flip_open_switch"] = 1;
  engine::java::DesktopJavaSide(config).install();
}

bool FlipBot::takeResult(Result& out) {
  if (!hasResult_) return false;
  out = result_;
  hasResult_ = false;
  return true;
}

void FlipBot::attach(FlipGameScene* scene, double now) {
  scene_ = scene;
  scene->setObserver(this);
  level_ = scene->getPuzzle()->getLevel();
  won_ = false;
  // Cell numbers mean nothing on another board, so the old faces must go before the preview is
  // read.
  memory_.clear();
  second_ = -1;
  FlipGameState* s = scene->gameState();
  nlohmann::json rows = nlohmann::json::array();
  for (int y = 0; y < s->rows; ++y) {
    nlohmann::json row = nlohmann::json::array();
    for (int x = 0; x < s->cols; ++x) row.push_back(s->tiles[static_cast<size_t>(x + y * s->cols)]);
    rows.push_back(row);
  }
  write_("flip_start", {{"level", scene->getPuzzle()->getLevel()},
                        {"cols", s->cols},
                        {"rows", s->rows},
                        {"time", s->getTime()},
                        {"faces", rows}});
  // The preview: half of it stays in mind.
  for (size_t i = 0; i < s->tiles.size(); ++i)
    if (rng_.between(0, 1) == 1) memory_[static_cast<int>(i)] = s->tiles[i];
  // frame() turns no card before nextAt_, which keeps the bot still through the preview and a
  // short margin after it.
  nextAt_ = now + FlipPlay::kMemoriseSeconds + 0.6;
}

void FlipBot::turn(int cell) {
  FlipPlay* p = scene_->play();
  // Cells count along a row first: with 4 columns, cell 6 is x 2, y 1.
  write_("flip_turn", {{"cell", {cell % p->cols(), cell / p->cols()}}, {"face", p->face(cell)}});
  memory_[cell] = p->face(cell);
  tap_(scene_->cellCenter(cell));
}

int FlipBot::knownPartner(int cell) const {
  const auto it = memory_.find(cell);
  if (it == memory_.end()) return -1;
  // Matched cells stay in memory_, so the board check is what rules them out. If cells 3, 8 and 10
  // share a face and 3 and 8 are gone, cell 10 has no partner.
  for (const auto& [other, face] : memory_)
    if (other != cell && face == it->second && scene_->play()->isOnBoard(other)) return other;
  return -1;
}

bool FlipBot::frame(double now) {
  FlipGameScene* current = FlipGameScene::getCurrent();
  if (FlipEnterDialog* offer = openOffer()) {
    // Below 0 means no offer is being timed. One first seen at 12.0 is tapped from 12.8 on; the
    // reset after the tap makes an offer that stays open wait the full time again.
    if (offerSeenAt_ < 0) offerSeenAt_ = now;
    if (now - offerSeenAt_ >= kOfferRead)
      if (engine::Node* play = zorva::findChildById<engine::Node>(offer, "btn_play")) {
        write_("flip_offer", {{"answer", "play"}});
        tap_(play->convertToWorldSpaceAR({0, 0}));
        offerSeenAt_ = -1;
      }
    return true;
  }
  offerSeenAt_ = -1;
  if (!current) {
    // Left without a win (given up after a time-out): the game counts as lost.
    if (scene_ && !won_) {
      // The scene can no longer be asked, so the level comes from attach() and the score from the
      // last frame that saw the game.
      result_ = {level_, false, lastScore_, 0, 0};
      hasResult_ = true;
    }
    scene_ = nullptr;
    return false;
  }
  if (current != scene_) {
    if (!current->tileAt(0)) return true;  // the cards are not on the table yet
    attach(current, now);
  }
  FlipPlay* p = current->play();
  lastScore_ = current->gameState()->score;
  if (p->isGameOver() || p->paused() || p->phase() != FlipPlay::Phase::Playing || now < nextAt_) return true;
  if (second_ >= 0) {
    // If the card has left the board or is already up, the tap is dropped but the pause still
    // follows. With a first card at 20.0, the second comes from 20.45 and the next pair 0.9 s
    // after that.
    if (p->isOnBoard(second_) && !p->isUp(second_)) turn(second_);
    second_ = -1;
    nextAt_ = now + kBetweenPairs;
    return true;
  }
  const int cells = p->cols() * p->rows();
  // A pair it knows, else a card it has not seen, else any card left.
  for (const auto& [cell, face] : memory_) {
    const int partner = knownPartner(cell);
    if (partner >= 0 && p->isOnBoard(cell) && !p->isUp(cell)) {
      turn(cell);
      second_ = partner;
      nextAt_ = now + kBetweenCards;
      return true;
    }
  }
  std::vector<int> unseen, left;
  for (int c = 0; c < cells; ++c) {
    if (!p->isOnBoard(c) || p->isUp(c) || p->isBusy(c)) continue;
    left.push_back(c);
    if (!memory_.count(c)) unseen.push_back(c);
  }
  // Once every card left has been seen, the choice falls back to all of them.
  const std::vector<int>& pick = unseen.empty() ? left : unseen;
  if (pick.empty()) return true;
  const int first = pick[static_cast<size_t>(rng_.between(0, static_cast<int>(pick.size()) - 1))];
  turn(first);
  // Its face is seen now: its partner when known, else another unseen card.
  second_ = knownPartner(first);
  // With no other card to pick, second_ stays -1 and frame() chooses afresh after the short beat.
  if (second_ < 0) {
    std::vector<int> rest;
    for (int c : pick)
      if (c != first) rest.push_back(c);
    if (!rest.empty()) second_ = rest[static_cast<size_t>(rng_.between(0, static_cast<int>(rest.size()) - 1))];
  }
  nextAt_ = now + kBetweenCards;
  return true;
}

void FlipBot::onGameWon(int stars) {
  FlipGameState* s = scene_->gameState();
  result_ = {scene_->getPuzzle()->getLevel(), true, s->score, stars, std::max(0.f, s->timeLeft)};
  hasResult_ = true;
  // Keeps frame() from replacing this result with a loss when the scene leaves.
  won_ = true;
  write_("flip_end", {{"won", true}, {"score", s->score}, {"stars", stars}, {"time_left", result_.timeLeft}});
}

// Only writes the journal; the loss becomes a result in frame() once the scene is gone.
void FlipBot::onTimedOut() {
  FlipGameState* s = scene_->gameState();
  write_("flip_end", {{"won", false}, {"score", s->score}, {"stars", 0}, {"time_left", 0}});
}
