#pragma once
// What the dialogs around a level share: the running level scene and its kind for analytics,
// the progress line, the layout parameter of a panel's height, and wiring a content button.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}
namespace zorva {
class FlatButton;
}
class BaseGameScene;

namespace play_dialogs {

// The running level scene (board or flip), or null.
BaseGameScene* runningLevel();
// "classic" while the board scene runs, "flip" while another level scene does.
std::string gameType();
// The localised "GAME_PROGRESS" line for a cleared share in percent ("45%").
std::string progressText(int percent);
// A panel height as layouts take it: the number with six decimals.
nlohmann::json heightParams(float height);
// The content's button of that id with its click handler; null (logged) when the layout has none.
zorva::FlatButton* wire(engine::Node* content, const std::string& id, std::function<void()> handler);
// Moves the node up by dy.
void raise(engine::Node* node, float dy);

}  // namespace play_dialogs
