#pragma once
// The screens the home scene opens that belong to other modules: the consent, update, exit and
// settings popups, the tutorial levels' lessons, the chapter map, the memory-flip mode and the
// mini event's welcome. Each answers what it opened, or null when it could not be opened (the
// screens not in this build say so in one "[Home]" line), so the home scene can go on without
// it. GL thread.
#include <functional>

namespace engine {
class Scene;
}
namespace zorva {
class BaseUpdateDialog;
class DialogBase;
}  // namespace zorva
class Puzzle;

namespace home {

// The privacy consent popup on the running scene; `onResult` hears its result.
zorva::DialogBase* showPrivacyDialog(const std::function<void(int)>& onResult);
// The game's update dialog, made and initialised but not placed (the update checker places it).
zorva::BaseUpdateDialog* makeUpdateDialog(const std::function<void(int)>& onResult);
// The exit confirmation and the settings popup on the running scene.
zorva::DialogBase* showBackConfirm();
zorva::DialogBase* showSettings();
// A tutorial level played with its lesson (the first-use path lesson on the first level),
// through the transition to the game.
engine::Scene* enterTutorial(Puzzle* level);
// The chapter map, sliding in.
engine::Scene* enterChapterMap();
// The memory-flip offer for the current level on the running scene, and the flip mode itself.
zorva::DialogBase* showFlipOffer();
engine::Scene* enterFlipGame(Puzzle* level);
// The mini event's welcome as the event starts (no close button: the way on is to play), on the
// running scene.
zorva::DialogBase* showMiniEventWelcome();

}  // namespace home
