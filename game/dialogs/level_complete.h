#pragma once
// Opens the result of a won level over the board scene: the hidden level's dialog for a hidden
// level, else the level-complete dialog, at z-order 500 on the running scene (the incoming one
// while a transition runs). Their rewards are paid as they are made; when the dialog cannot be
// built the player goes straight on to the step its continue would take, so no level ends on a
// board nobody can leave.
class GameScene;

// Answers whether a dialog opened.
bool openLevelComplete(GameScene* scene, int stars);
