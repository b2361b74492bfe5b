#pragma once
// game-sim's player on the chapter map: it watches the piece sequence and answers the map's
// dialogs. The piece reward dialog is closed for its coins, or claimed for the multiplier video
// with --videos yes; a finished world's boxes are opened (the free one, and with --videos yes the
// two video ones) and the dialog closed; the sign-in and rate-us prompts are closed unanswered.
// The map is played on from only once its sequence is over. It writes the journal's "piece"
// (world, pieces of that world after it) and "world_done" lines.
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}
namespace zorva {
class DialogBase;
}

class MapBot {
 public:
  using Journal = std::function<void(const char* ev, nlohmann::json body)>;
  // Taps the button of that id under root once (the dialog bot's tap); false when it cannot.
  using TapOnce = std::function<bool(zorva::DialogBase* d, const char* id, engine::Node* root)>;

  MapBot(bool videos, Journal journal);
  ~MapBot();
  MapBot(const MapBot&) = delete;
  MapBot& operator=(const MapBot&) = delete;

  // After every frame: the piece and world lines of the running map.
  void onFrame();
  // Answers the dialog when it is one of the map's; false for any other dialog.
  bool answer(zorva::DialogBase* d, double shownFor, const TapOnce& tapOnce);
  // The running map's sequence is still going: the map is not to be played on from yet.
  bool mapBusy() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};
