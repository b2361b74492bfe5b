/*
 * Runs the rules of one level on its own clock, without drawing: the owner calls start, passes
 * input in and calls advance each frame, and the listener hears what happened. StepQueue holds the
 * delayed steps; advance moves the clock, updates timer, combo and bombs, then runs the steps that
 * are due. An accepted pair goes from checkTouchedTile through matchTiles to onTileMatched, where
 * wand and rocket pairs join it, and from there to the time bonus, a board move or a check for a
 * needed shuffle. blockers_ is a count, so each rise needs its fall; shield_ is a plain flag that
 * several flows set and clear.
 */
#include "game/play/level_play.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

// ---- StepQueue ----

namespace {
// Frame times add up with rounding; a step due within this of now is due.
constexpr double kDueSlack = 1e-6;
}  // namespace

// A key already waiting keeps its first function and start time, and only its due time changes;
// the new function is dropped. Scheduled at 10 with delay 1 it is due at 11; scheduled again at
// 10.5 with delay 2 it is due at 12, not 12.5.
void StepQueue::schedule(const std::string& key, double now, float delay, std::function<void()> fn) {
  for (Step& s : steps_)
    if (s.key == key) {
      s.due = s.scheduledAt + std::max(0.f, delay);
      return;
    }
  steps_.push_back({now, now + std::max(0.f, delay), nextSeq_++, key, std::move(fn)});
}

// These steps carry no key and are not merged, so several shakes or bar runs can wait side by
// side.
void StepQueue::after(double now, float delay, std::function<void()> fn) {
  steps_.push_back({now, now + std::max(0.f, delay), nextSeq_++, std::string(), std::move(fn)});
}

void StepQueue::run(double now) {
  // Steps added by a step of this run get a number at or above the limit and wait for the next
  // run, even with no delay. This keeps a step that queues itself again from looping here.
  const uint64_t limit = nextSeq_;
  for (;;) {
    size_t pick = steps_.size();
    // Picks the earliest due step, and among equals the one queued first. The search starts over
    // after each step, since a step may add others or change their due times.
    for (size_t i = 0; i < steps_.size(); ++i) {
      const Step& s = steps_[i];
      if (s.seq >= limit || s.due > now + kDueSlack) continue;
      if (pick == steps_.size() || s.due < steps_[pick].due ||
          (s.due == steps_[pick].due && s.seq < steps_[pick].seq))
        pick = i;
    }
    if (pick == steps_.size()) return;
    // Taken out before it is called: the function may grow the list, which would move its
    // elements, or schedule its own key anew, as a rocket pair that sets off another rocket does.
    std::function<void()> fn = std::move(steps_[pick].fn);
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(pick));
    fn();
  }
}

bool StepQueue::isPending(const std::string& key) const {
  return std::any_of(steps_.begin(), steps_.end(), [&](const Step& s) { return s.key == key; });
}

double StepQueue::nextDue() const {
  // Infinity means that nothing waits.
  double due = std::numeric_limits<double>::infinity();
  for (const Step& s : steps_) due = std::min(due, s.due);
  return due;
}

// ---- LevelPlay ----

namespace {
// Takes the place of a null listener, so events are sent without a test.
PlayListener g_silent;
}  // namespace

LevelPlay::LevelPlay(GameState* state, RandomSource& rng, PlayListener* listener, PlayServices* services)
    : LevelPlay(state, rng, listener, services, Options()) {}

// The state must not be null, as the timer is built from it. Without services tools cost nothing
// and their use is not recorded.
LevelPlay::LevelPlay(GameState* state, RandomSource& rng, PlayListener* listener, PlayServices* services,
                     Options options)
    : state_(state),
      rng_(rng),
      listener_(listener ? listener : &g_silent),
      services_(services),
      options_(options),
      timer_(state->getTime()) {}

void LevelPlay::start(const std::vector<int>& faces) {
  board_.build(*state_->data, faces);
  // The shuffle is only queued here and happens in the first advance, after the tools below have
  // been placed.
  if (board_.countPairs(2) < 2) runRefreshTilesAnim(0);
  createTileTools();
  checkWandToolState();
}

// ---- Input ----

void LevelPlay::tapTile(int id) {
  // After the last pair is chosen gameOver_ is already set, so no further tile can be tapped while
  // that pair is still leaving.
  if (touchesBlocked() || gameOver_) return;
  if (!board_.validTile(id) || !board_.tile(id).onBoard) return;
  // The clock waits for the first tap on a tile; until then update does not run and neither time
  // nor bombs count down.
  if (!clockStarted_ && options_.tutorialGlobalIndex != 0) {
    clockStarted_ = true;
    state_->start();
    updateRunning_ = true;
  }
  checkTouchedTile(id);
}

void LevelPlay::tapCell(const IVec2& cell) { tapTile(board_.tileAt(cell)); }

void LevelPlay::pressHint() {
  if (!touchesBlocked()) onHintClick();
}

void LevelPlay::pressRefresh() {
  if (!touchesBlocked()) onRefreshClick();
}

void LevelPlay::pressWand() {
  if (!touchesBlocked()) onWandClick();
}

void LevelPlay::advance(float dt) {
  // Written as a negated comparison so that NaN is caught along with negative times; an infinite
  // time also counts as 0.
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  now_ += dt;
  // The update comes before the steps: if time runs out in the frame in which a match is due, the
  // level has failed before the match is carried out.
  if (updateRunning_) update(dt);
  steps_.run(now_);
}

// ---- Selection and matching ----

void LevelPlay::select(int id) {
  selected_ = id;
  listener_->onTileSelected(id);
}

// Only tells the listener. selected_ keeps its value, so the caller has to set it.
void LevelPlay::deselect(int id) { listener_->onTileDeselected(id); }

void LevelPlay::clearHint() {
  bool any = hint_.first >= 0;
  for (const BoardTile& t : board_.tiles())
    if (t.hinting) {
      board_.tile(t.id).hinting = false;
      any = true;
    }
  hint_ = {};
  if (any) listener_->onHintCleared();
}

// Settles a tap on t against the selected tile: the same tile is let go, a matching one is
// accepted, one with another face takes over the selection, and the same face without a path makes
// both shake.
void LevelPlay::checkTouchedTile(int t) {
  const int s = selected_;
  if (t == s) {
    listener_->onTileBounced(t);
    deselect(s);
    selected_ = -1;
    return;
  }
  if (s < 0) {
    if (!board_.tile(t).shaking) select(t);
    return;
  }
  // While tiles move no pair is tried, because paths would be searched on a changing board; the
  // tap only moves the selection.
  if (moving_) {
    deselect(s);
    select(t);
    return;
  }
  BoardTile& tt = board_.tile(t);
  BoardTile& ts = board_.tile(s);
  const ConnectPath path = board_.canMatch(t, s);
  if (path.isMatch()) {
    // The last pair ends the level the moment it is chosen.
    if (state_->tilesLeft <= 2) gameOver_ = true;
    // Held until matchTiles lowers it again.
    ++blockers_;
    tt.matched = ts.matched = true;
    // A cover on the selected tile goes at once; one on the tapped tile delays the match by
    // kMatchDelayCovered instead.
    if (ts.tool == ToolKind::Secret) {
      board_.removeTool(s);
      listener_->onToolRemoved(s, ToolKind::Secret);
    }
    clearHint();
    const float delay = tt.tool == ToolKind::Secret ? kMatchDelayCovered : 0.f;
    listener_->onPairAccepted(t, s, path, delay);
    // selected_ is left set on purpose: matchTiles reads it as the pair's other tile.
    steps_.schedule("match_tiles", now_, delay, [this, path, t] { matchTiles(path, t); });
    return;
  }
  if (tt.face() != ts.face()) {
    deselect(s);
    select(t);
    return;
  }
  // Same face, no path: both shake and neither stays selected.
  deselect(s);
  clearHint();
  // A tile that is already shaking keeps its running time; a second step would not lengthen the
  // shake.
  for (int id : {s, t}) {
    if (board_.tile(id).shaking) continue;
    board_.tile(id).shaking = true;
    steps_.after(now_, kShakeTime, [this, id] { board_.tile(id).shaking = false; });
  }
  selected_ = -1;
  listener_->onPairRefused(s, t);
}

void LevelPlay::matchTiles(const ConnectPath& path, int tapped) {
  const int s = selected_;
  const int points = calculateScore(path);
  // The score has to change before runBar, which reads its target when called.
  state_->updateScore(points);
  listener_->onScore(points, 1.2f);
  runBar(1.2f, 0.4f);
  if (s >= 0) onTileMatched(s, tapped, false, true);
  comboTimer_ = 0;
  selected_ = -1;
  // Raised after onTileMatched, which picks the sound by the combo before this pair. A rocket
  // fired in there raises it too, so such a first pair leaves the combo at 2.
  ++comboCount_;
  --blockers_;
}

void LevelPlay::runBar(float wait, float duration) {
  // The target is fixed now, while the bar takes it on only after wait + duration, 1.6 s for a
  // match. Stars follow the bar and not the score, so they light that much later.
  const float target = state_->getScorePercent();
  steps_.after(now_, wait + duration, [this, target] { barPercent_ = target; });
}

void LevelPlay::dismissTile(int id) {
  BoardTile& t = board_.tile(id);
  if (!t.dismissed) {
    t.shaking = false;
    t.hinting = false;
    board_.markDismissed(id);
    if (t.tool == ToolKind::Bomb) {
      // The bomb leaves the list first, since onBombCleared may add a new one to it.
      auto it = std::find(bombs_.begin(), bombs_.end(), id);
      if (it != bombs_.end()) bombs_.erase(it);
      onBombCleared();
    } else if (t.tool == ToolKind::Clear) {
      onClearCleared(id);
    }
  }
  board_.removeFromGrid(id);
}

void LevelPlay::onTileMatched(int t1, int t2, bool byTool, bool allowMove) {
  // A pair whose tiles already left (no flow does this) is never counted twice.
  if (board_.tile(t1).dismissed || board_.tile(t2).dismissed) return;
  // Sounds climb with the combo up to entry 7 and then repeat it.
  int sound;
  if (byTool)
    sound = kToolMatchSound;
  else if (board_.tile(t1).miniEventTile || board_.tile(t2).miniEventTile)
    sound = options_.miniEventPresent ? kMiniEventSound : kNoSound;
  else
    sound = kMatchSounds[std::min(comboCount_, 7)];
  listener_->onPairMatched(t1, t2, sound);
  // Both tiles go before tilesLeft falls, so the bomb and rocket handlers called from here still
  // see the count with this pair in it.
  dismissTile(t1);
  dismissTile(t2);
  lastMatched_[0] = board_.tile(t1).cell;
  lastMatched_[1] = board_.tile(t2).cell;
  const int before = state_->tilesLeft;
  state_->matches += 1;
  state_->tilesLeft -= 2;
  // before counts this pair too: 2 or less means the board is now empty.
  if (before <= 2) {
    gameOver_ = true;
    timer_.onGameOver();
    listener_->onBoardCleared();
    showTimeBonus([this] { showGameOver(); });
    return;
  }
  // A rocket fired by this pair brings its own pair through here 1 s later, and that call makes
  // the move or the check.
  if (board_.tile(t1).tool == ToolKind::Clear || board_.tile(t2).tool == ToolKind::Clear) return;
  const MoveDir d = state_->getMove();
  moveDir_ = d;
  // With an even count, 16 tiles before the pair still move and 14 do not. The move starts after
  // 0.3 s and ends after 0.8 s, and only then is the board checked for pairs, since the move
  // changes the paths.
  if (before >= 15 && d != MoveDir::None && allowMove) {
    moving_ = true;
    steps_.after(now_, 0.3f, [this] {
      doMove();
      steps_.after(now_, 0.5f, [this] {
        moveFinished();
        refreshInUnresolvable();
      });
    });
  } else if (!checkResolvable()) {
    runRefreshTilesAnim(0.3f);
  }
}

// ---- Shuffles and moves ----

void LevelPlay::refreshInUnresolvable() {
  if (!checkResolvable()) runRefreshTilesAnim(0.3f);
}

void LevelPlay::runRefreshTilesAnim(float delay) {
  // The path lesson's board is laid for its steps; a shuffle would break them.
  if (options_.tutorialGlobalIndex == 0) return;
  shield_ = true;
  steps_.after(now_, delay, [this] {
    changeTileTypes();
    steps_.after(now_, 0.8f, [this] { shield_ = false; });
  });
}

void LevelPlay::changeTileTypes() {
  shield_ = true;
  board_.changeTileTypes(state_->tilesLeft, rng_);
  // Releases the board by itself, because a refresh by the player comes here without
  // runRefreshTilesAnim. It also ends a move that was under way.
  steps_.schedule("finish_move", now_, 0.8f, [this] {
    shield_ = false;
    moving_ = false;
  });
  listener_->onTilesShuffled();
}

void LevelPlay::doMove() {
  // A segment move is finished twice, by the step below and 0.1 s later by the step in
  // onTileMatched, so moveFinished has to bear a second call.
  const std::vector<TileMove> moves = board_.doMove(state_->data->moveSet, moveDir_, lastMatched_[0], lastMatched_[1]);
  // Segment-moved tiles tell the board when they arrive (0.4 s), which ends the move.
  if (std::any_of(moves.begin(), moves.end(), [](const TileMove& m) { return m.segment; }))
    steps_.after(now_, 0.4f, [this] { moveFinished(); });
  if (!moves.empty()) listener_->onTilesMoved(moves);
}

// ---- Tile tools ----

void LevelPlay::createTileTools() {
  // 0 leaves out Secret tiles; 1 puts Secret tiles in and, when they are enabled, leaves out
  // bombs; other values allow all kinds. Clear tiles do not depend on it.
  const int q = options_.playQuestionSwitch;
  const ToolConfig& secret = state_->getSecretConfig();
  const ToolConfig& bomb = state_->getBombConfig();
  const ToolConfig& clear = state_->getClearConfig();
  // A placement that finds no tile leaves the board as it was, so every later one would fail too.
  if (q != 0 && secret.enable)
    for (int i = 0; i < secret.cnt && createSecret(); ++i) {
    }
  if (bomb.enable && !(q == 1 && secret.enable))
    for (int i = 0; i < bomb.cnt && createBomb(bomb.tm); ++i) {
    }
  if (clear.enable)
    for (int i = 0; i < clear.cnt && createClear(); ++i) {
    }
}

bool LevelPlay::createBomb(int seconds) {
  const int id = board_.randomTileWithNoTool(true, rng_);
  if (id < 0) return false;
  board_.attachTool(id, ToolKind::Bomb, seconds);
  bombs_.push_back(id);
  listener_->onToolPlaced(id, ToolKind::Bomb);
  return true;
}

bool LevelPlay::createClear() {
  // Checked again here because a replacement rocket comes 1.5 s after the old one went, when the
  // board may have shrunk to its last pair.
  if (state_->tilesLeft < 3) return false;
  const int id = board_.randomTileWithNoTool(false, rng_);
  if (id < 0) return false;
  board_.attachTool(id, ToolKind::Clear);
  listener_->onToolPlaced(id, ToolKind::Clear);
  return true;
}

bool LevelPlay::createSecret() {
  const int id = board_.randomTileWithNoTool(false, rng_);
  if (id < 0) return false;
  board_.attachTool(id, ToolKind::Secret);
  listener_->onToolPlaced(id, ToolKind::Secret);
  return true;
}

void LevelPlay::onBombCleared() {
  const ToolConfig& cfg = state_->getBombConfig();
  // More than 2 means that tiles remain once the current pair is counted off. With regntCnt 2 the
  // first two cleared bombs are replaced and the third is not.
  if (state_->tilesLeft > 2 && cfg.regnt && bombsRegenerated_ < cfg.regntCnt) {
    createBomb(cfg.tm);
    wandTipPending_ = true;
    ++bombsRegenerated_;
  }
  checkWandToolState();
}

void LevelPlay::onClearCleared(int clearTile) {
  if (state_->tilesLeft < 3) return;
  const std::vector<TilePair> left = board_.findLeftPairs();
  if (!left.empty()) {
    shield_ = true;
    // The upper bound is inclusive, hence the size minus 1.
    const TilePair pair = left[static_cast<size_t>(rng_.between(0, static_cast<int>(left.size()) - 1))];
    board_.tile(pair.first).matched = board_.tile(pair.second).matched = true;
    // The rocket's pair may be the last one: the level is over from this moment.
    if (state_->tilesLeft - 2 <= 2) gameOver_ = true;
    listener_->onRocketFired(clearTile, pair);
    ++comboCount_;
    comboTimer_ = 0;
    // The pair goes through onTileMatched and not matchTiles, so it brings no points.
    steps_.schedule("remove_shallow", now_, 1.0f, [this, pair] {
      shield_ = false;
      onTileMatched(pair.first, pair.second, true, true);
    });
  }
  const ToolConfig& cfg = state_->getClearConfig();
  if (cfg.regnt && rocketsRegenerated_ < cfg.regntCnt) {
    // Two rockets may be put back within the wait: each has its own key.
    steps_.schedule("create_clear" + std::to_string(rocketsRegenerated_), now_, 1.5f, [this] { createClear(); });
    ++rocketsRegenerated_;
  }
}

// The bomb comes off the list and the board now, and the level fails 1 s later. shield_ stays set
// until a revive clears it.
void LevelPlay::onToolTrigerred(int id) {
  shield_ = true;
  listener_->onBombExploded(id);
  auto it = std::find(bombs_.begin(), bombs_.end(), id);
  if (it != bombs_.end()) bombs_.erase(it);
  board_.removeTool(id);
  steps_.schedule("bomb_explode" + std::to_string(id), now_, 1.0f, [this] { onBomb(); });
}

void LevelPlay::onBomb() { fail(kFailModeBomb); }

void LevelPlay::showFail() { fail(kFailModeTimeUp); }

void LevelPlay::fail(int mode) {
  // Only the first failure counts, and a won level can no longer fail: a bomb going off in the
  // second after time ran out changes nothing.
  if (gameOver_) return;
  state_->fails += 1;
  gameOver_ = true;
  updateRunning_ = false;
  listener_->onLevelFailed(mode);
}

void LevelPlay::checkWandToolState() {
  if (wandHasNothingToDo()) listener_->onWandMasked();
}

// ---- The per-frame update ----

void LevelPlay::update(float dt) {
  // Stands before the gameOver_ test, so that the bar's last run after a win can still light
  // stars.
  const int s = GameState::getStars(barPercent_);
  if (s != litStars_) {
    if (s > litStars_) listener_->onStarsLit(litStars_, s);
    litStars_ = s;
  }
  if (gameOver_) return;
  state_->elapsed += dt;
  comboTimer_ += dt;
  state_->updateTimer(dt);
  const LevelTimer::Tick tick = timer_.updateProgress(dt);
  if (tick == LevelTimer::Tick::LowTime) listener_->onTimerLow();
  if (tick == LevelTimer::Tick::TimeUp) showFail();
  if (comboCount_ >= 1 && comboTimer_ >= kComboWindow) {
    comboCount_ = 0;
    comboTimer_ = 0;
  }
  // While the wand works the bombs stand still, but the level's clock above goes on.
  if (wandActive_) return;
  // Walk a copy: an explosion takes its bomb off the list.
  const std::vector<int> ticking = bombs_;
  for (int id : ticking) {
    if (std::find(bombs_.begin(), bombs_.end(), id) == bombs_.end()) continue;
    BombClock& bomb = board_.tile(id).bomb;
    const BombClock::Tick t = bomb.elapsed(dt);
    if (t == BombClock::Tick::Fired) {
      onToolTrigerred(id);
      continue;
    }
    if (t == BombClock::Tick::Warning) listener_->onBombWarning(id);
    // The pointer comes only after a bomb was put back, and for the first bomb that turns critical
    // after that.
    if (wandTipPending_ && bomb.critical && !bomb.tipShown) {
      bomb.tipShown = true;
      wandTipPending_ = false;
      listener_->onWandPointer();
    }
  }
}

// ---- Tools the player uses ----

bool LevelPlay::useItem(VirtualItemType itemType) { return services_ ? services_->useItem(itemType) : true; }

void LevelPlay::showBuyVirtualItemDialog(VirtualItemType itemType) {
  updateRunning_ = false;
  listener_->onBuyTool(itemType);
}

// Stops the clock, the bombs and the stars; steps already queued still run with each advance.
void LevelPlay::pause() { updateRunning_ = false; }

void LevelPlay::resume() {
  // A level not yet tapped stays still, so its clock does not start by closing a dialog.
  if (clockStarted_) updateRunning_ = true;
}

void LevelPlay::onHintClick() {
  if (moving_) return;
  // The pair list is checked against the board before anything is spent: a pair whose tiles
  // left or moved since the last search is never offered.
  board_.autoFindMatchs();
  if (board_.pairList().empty()) return;
  if (!useItem(kHints)) {
    showBuyVirtualItemDialog(kHints);
    return;
  }
  state_->hintCount += 1;
  if (services_) services_->recordToolUse(kHints);
  clearHint();
  showHint();
}

void LevelPlay::showHint() {
  const auto stale = [&] {
    for (const TilePair& p : board_.pairList())
      if (!board_.tile(p.first).onBoard || !board_.tile(p.second).onBoard) return true;
    return false;
  };
  // Pairs may have left since the last search, and a hint must not light tiles that are off the
  // board.
  if (stale()) board_.autoFindMatchs();
  const std::vector<TilePair>& pairs = board_.pairList();
  if (pairs.empty()) return;
  const TilePair pair = pairs[static_cast<size_t>(rng_.between(0, static_cast<int>(pairs.size()) - 1))];
  board_.tile(pair.first).hinting = board_.tile(pair.second).hinting = true;
  hint_ = pair;
  const ConnectPath path = PathFinder::canMatch(&board_, board_.tile(pair.first).cell, board_.tile(pair.second).cell);
  listener_->onHintShown(pair, path);
}

void LevelPlay::dismissHint(float) { clearHint(); }

void LevelPlay::onRefreshClick() {
  if (!useItem(kRefresh)) {
    showBuyVirtualItemDialog(kRefresh);
    return;
  }
  state_->refreshCount += 1;
  for (const BoardTile& t : board_.tiles()) board_.tile(t.id).shaking = false;
  clearHint();
  if (selected_ >= 0) {
    deselect(selected_);
    selected_ = -1;
  }
  // Shuffles in the next advance rather than inside the press.
  steps_.schedule("change_tile_type", now_, 0.f, [this] { changeTileTypes(); });
  if (services_) services_->recordToolUse(kRefresh);
}

void LevelPlay::onWandClick() {
  if (wandActive_) return;
  if (bombs_.empty()) {
    listener_->onWandTip();
    return;
  }
  if (!useItem(kWand)) {
    showBuyVirtualItemDialog(kWand);
    return;
  }
  state_->wandCount += 1;
  if (services_) services_->recordToolUse(kWand);
  showWand();
}

// Takes away all the pairs of wandPairs at once, without points and without a board move.
void LevelPlay::showWand() {
  if (bombs_.empty()) return;
  wandActive_ = true;
  float longest = 0;
  int chosen = 0;
  for (const TilePair& pair : board_.wandPairs()) {
    // Tiles of pairs chosen before this one leave too: the pair that empties the board ends the
    // level the moment it is chosen.
    if (state_->tilesLeft - chosen <= 2) gameOver_ = true;
    chosen += 2;
    ++blockers_;
    clearHint();
    const float wait = board_.tile(pair.second).tool == ToolKind::Secret ? 1.0f : 0.9f;
    listener_->onWandPair(pair, wait);
    // chosen makes the keys differ, as in match_tiles2 and match_tiles4; one shared key would keep
    // only the first pair's step.
    steps_.schedule("match_tiles" + std::to_string(chosen), now_, wait, [this, pair] {
      runBar(1.2f, 0.4f);
      onTileMatched(pair.second, pair.first, false, false);
      if (selected_ >= 0) deselect(selected_);
      selected_ = -1;
      --blockers_;
    });
    longest = std::max(longest, wait);
  }
  // Due together with the slowest pair but queued after it, so the bombs start again only once the
  // pairs are gone.
  steps_.schedule("recover_wand_state", now_, longest, [this] { wandActive_ = false; });
}

// ---- Failing and reviving ----

void LevelPlay::revive() {
  gameOver_ = false;
  timer_.revive();
  state_->revive(true);
  updateRunning_ = true;
  shield_ = false;
  checkWandToolState();
  listener_->onRevived(false);
}

void LevelPlay::bombRevive() {
  gameOver_ = false;
  updateRunning_ = true;
  state_->revive(false);
  shield_ = false;
  const int regen = state_->getBombConfig().regntCnt;
  // The count now reaches regntCnt or more, so no cleared bomb is replaced for the rest of the
  // level.
  bombsRegenerated_ = static_cast<int>(std::min<long>(static_cast<long>(bombsRegenerated_) + regen, INT_MAX));
  // The bomb that went off has already left the list; these are the others.
  for (int id : bombs_) {
    board_.removeTool(id);
    listener_->onToolRemoved(id, ToolKind::Bomb);
  }
  bombs_.clear();
  checkWandToolState();
  listener_->onRevived(true);
}

// ---- The end of a won level ----

void LevelPlay::showTimeBonus(std::function<void()> done) {
  ++blockers_;
  const float starWait = GameState::getStars(barPercent_) == 3 ? 0.7f : 0.9f;
  // 1.8 s lets the last match's bar run, 1.6 s long, finish before the bonus starts another. With
  // the waits below, the level completes after 3.15 or 3.35 s.
  steps_.schedule("update_progress", now_, 1.8f, [this, starWait, done] {
    // The path lesson's clock never runs: it has no time left to reward.
    const bool noClock = options_.tutorialGlobalIndex == 0;
    // One point for each whole second: 42.9 s give 42.
    const int bonus = !noClock && state_->timeLeft > 0 ? static_cast<int>(state_->timeLeft) : 0;
    state_->updateScore(bonus);
    listener_->onTimeBonus(bonus);
    runBar(0.f, 0.4f);
    steps_.schedule("show_star_light", now_, starWait, [this, done] {
      listener_->onStarLight();
      steps_.schedule("show_game_over", now_, 0.65f, [this, done] {
        --blockers_;
        if (done) done();
      });
    });
  });
}

void LevelPlay::showGameOver() {
  // litStars_ follows the bar through update, so the bonus run of 0.4 s has to end before this
  // step; the star wait of at least 0.7 s sees to that.
  finalStars_ = litStars_;
  levelComplete_ = true;
  listener_->onLevelComplete(finalStars_);
}

int LevelPlay::flyingStarCount(float timeLeft, int time) {
  // The negated test also turns NaN away, and less than one whole second sends no star.
  if (time <= 0 || !(timeLeft >= 1.f)) return 0;
  const float whole = std::floor(std::min(timeLeft, 1e9f));
  float f = whole / static_cast<float>(time);
  int n = 0;
  // A bar fuller than full still sends no more than a full bar's stars.
  f = std::min(f, 1.f);
  // A full bar gives 1, 0.92, 0.84 and so on down to 0.04, which makes 13 stars; the last one
  // stands for less than a full 8 %.
  while (f > 0) {
    ++n;
    f = static_cast<float>(static_cast<double>(f) - 0.08);
  }
  return n;
}
