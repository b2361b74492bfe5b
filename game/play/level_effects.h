#pragma once
// The effects the two level scenes (the board and the memory flip mode) show alike: the bars
// sliding in, the burst on a matched pair, the light trailing a flying star and the glow where
// stars land, and at the win the stars that leave the time bar, the glow at the next unlit star,
// the lights of the lit stars and the "LEVEL COMPLETE" title. None of them changes the game; all
// are engine actions on nodes of the given scene. The bursts and glows come from the framework's
// node pools, filled once for as many as show together. GL thread.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/geometry.h"

namespace engine {
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine
class GameTimer;

namespace leveleffects {

// A pooled particle system that takes itself away once its last particle has died, or null (the
// pool has logged why).
engine::ParticleSystem* pooledParticle(const std::string& file);

// The top bar comes down from above the screen and the bottom bar up from below it, both shown
// and in place after 0.3 s.
void slideBarsIn(engine::Node* top, engine::Node* bottom);

// The burst of a match by the combo before it: 0 for the first match, 1 within a combo of one
// or two, 2 from three on.
int burstSet(int comboBefore);
// The burst's light, ring and particles at each matched tile's centre (scene space), drawn for
// tiles at that scale, in a container at z 400 of the scene that leaves after them.
void showMatchBurst(engine::Node* scene, int set, const std::vector<engine::Vec2>& at, float tileScale);

// The light a flying star trails, for that long, centred on the star.
void showStarTrail(engine::Node* star, float duration);
// The glow where flying stars land, at a scene position; answers how long its first system lives.
float showLandingGlow(engine::Node* scene, const engine::Vec2& at);

// The win's stars: for a time bar with timeLeft of time seconds left, one star per 8 % of the
// bar's whole seconds, 0.085 s apart from 1.3 s on, each leaving the bar at its share of the
// bar's width and flying to target(), asked once at the start or by each star as it leaves.
// Each landing plays the star sound and bumps "progress_star_bg". Nothing without time left or
// a timer.
enum class TargetTaken { kAtStart, kAsItLeaves };
void showBonusStars(engine::Node* scene, GameTimer* timer, float timeLeft, int time,
                    const std::function<engine::Vec2()>& target, TargetTaken taken);
// The win's glow at a scene position: hidden and endless, it shows from 2.1 s to 2.7 s.
void showBonusGlow(engine::Node* scene, const engine::Vec2& at);
// The first `lit` markers each light up once and give off a spark.
void showStarLights(const std::array<engine::Sprite*, 3>& markers, int lit);
// The "LEVEL COMPLETE" title in the middle of the scene: after 1.3 s `atShow` runs (when set),
// the win sound plays and the title fades in; it fades out 1.6 s later and stays in the scene.
void showLevelCompleteTitle(engine::Node* scene, const std::function<void()>& atShow);

}  // namespace leveleffects
