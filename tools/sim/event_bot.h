#pragma once
// game-sim --event PACKAGE.zip|sample: the mini event played from its download. The sim's own
// loopback server (event_server.h) answers the game's activity list with one event naming the
// package ("sample": our kept assets/events/sample_event.zip). The game's home scene asks for the
// list once a start, as on a phone, and the event asset manager downloads and unpacks the
// package; the board run, which has no home scene, asks in its place. From there the game runs
// the event itself: the home content or the chapter map starts it with its welcome, boards carry
// event tiles, the level results fly the collected tiles to the event's counter, each filled
// stage pays through its dialog and the last one brings the finish. The bot answers the event's
// dialogs by their buttons.
//
// Each change of the event's progress prints an "event:" line and writes a journal "event" line
// {stage, collected, target, reward: the stage's items, state: the event's state (0 not started,
// 1 ongoing, 2 ended)}; a summary line ends the run.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace zorva {
class DialogBase;
}

namespace eventbot {

using Journal = std::function<void(const char* ev, nlohmann::json body)>;

// Starts the server for the package ("sample" or a zip path); before the launch, so the home
// scene's request finds it. False, with a line, when the package cannot be read.
bool begin(const std::string& package, const std::string& assets, Journal journal);
// Asks the game's event asset manager for the list, as the home scene does: for the board run,
// which never shows one. False (nothing asked) without begin.
bool askForList();
// Steps frames until the package is unpacked and the event made, as a start that met the
// download before its first level; false after the budget of virtual seconds.
bool waitUntilReady(const std::function<void()>& frame, double seconds);
// After every frame of the run; nothing without begin.
void afterFrame();
// Answers the dialog in front when it is one of the event's (true), tapping through tapOnce.
bool answer(zorva::DialogBase* front, const std::function<bool(const char* buttonId)>& tapOnce);
// Prints the summary and stops the server.
void end();

}  // namespace eventbot
