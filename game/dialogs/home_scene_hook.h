#pragma once
// The dialogs that start over at the home scene (after a sign-out or a deletion of the player's
// data) sit below the home scene's library; the game installs its maker at launch.
namespace engine {
class Scene;
}

// A fresh home scene with no saved state, autoreleased; null when none can be built.
using HomeSceneMaker = engine::Scene* (*)();

void setHomeSceneMaker(HomeSceneMaker maker);
// The installed maker's scene; null, with a log line, when no maker is installed or it fails.
engine::Scene* makeHomeScene();
