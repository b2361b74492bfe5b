#pragma once
// The server-driven update message. At start the game asks the API ("checkUpdate?language=" and
// the current language code) whether to show a message; when the home scene is ready for popups
// it hands over a factory of the game's update dialog. The dialog goes on the running scene as
// soon as both the answer and the factory are there, whichever comes last, at most once per check.
//
// A failed, non-JSON or invalid reply leaves the check in place without an answer: no dialog in
// this process and no new request, since a check already exists. A message the player skipped
// (its id is kept under "skip_update" in the settings store) counts as no message.
//
// GL thread only; the reply arrives there.
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

namespace zorva {

class BaseUpdateDialog;

// Settings store key (int, absent = -1): the id of the last message the player skipped.
constexpr const char* kSkipUpdateKey = "skip_update";
constexpr int kNoSkippedUpdate = -1;

// The id of a message: its "id" when that is an integral JSON number inside the int range.
// Anything else (absent, text, fraction, out of range) is no id: such a message is never
// hidden by a skip, and skipping it stores nothing.
std::optional<int> updateMessageId(const nlohmann::json& result);

using UpdateDialogFactory = std::function<BaseUpdateDialog*()>;

class UpdateCheckerImpl {
 public:
  UpdateCheckerImpl();
  ~UpdateCheckerImpl();
  UpdateCheckerImpl(const UpdateCheckerImpl&) = delete;
  UpdateCheckerImpl& operator=(const UpdateCheckerImpl&) = delete;

  // Sends the request; the reply is handled only while this checker is the current one.
  void start();
  // True when the reply is an object whose "result" is a message that can be shown and was not
  // skipped: "title" and "msg" text when present, 1 to 3 "buttons" each with text "title" and
  // "action".
  bool verifyResponse(const nlohmann::json& response) const;
  // Keeps the factory and asks for the dialog; true when an answer is already there.
  bool showIfAny(const UpdateDialogFactory& factory);
  // Places the dialog when it was asked for and the answer is there, and ends this check (the
  // checker is destroyed: nothing may use it afterwards). Without a scene to place it on,
  // nothing happens and the check waits for the next request to show.
  void doShowDialog();

  bool hasAnswer() const { return !answer_.is_null(); }

 private:
  void onReply(bool ok, const std::string& body);

  nlohmann::json answer_;  // null until a valid reply; then a copy of its "result"
  bool showRequested_ = false;
  UpdateDialogFactory factory_;
  unsigned serial_;  // tells this check's reply from that of an earlier one
};

class UpdateChecker {
 public:
  // Starts a check unless one exists.
  static void startCheck();
  // Hands over the dialog factory and asks for the dialog. True when a valid answer is already
  // there (the dialog is then placed at once, when a scene runs); false otherwise, also when no
  // check exists.
  static bool showUpdateIfAny(const UpdateDialogFactory& factory);

  // The current check, null when there is none.
  static UpdateCheckerImpl* current();
  // Drops the current check, as a fresh process has none (for tests).
  static void reset();
};

}  // namespace zorva
