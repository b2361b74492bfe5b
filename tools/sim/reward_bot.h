#pragma once
// game-sim's player for the reward dialogs: it spins the lucky-spin wheel (the free spin, and
// the video spin with --videos yes) and closes it, takes the daily first win's box by its video
// with --videos yes or closes it, and claims the collect dialog that pays each of them. With
// --redeem TOKEN it opens a redeem link before the first level against a loopback server of its
// own that answers a fixed reward; the collect dialog pays it and the journal's "coins" line
// shows it.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace zorva {
class DialogBase;
}

namespace rewardbot {

// The coins the sim's redeem server pays for any token.
inline constexpr int kRedeemCoins = 500;

using TapOnce = std::function<bool(const char* buttonId)>;
// Answers the dialog in front when it is a reward dialog (true), tapping through tapOnce.
bool answer(zorva::DialogBase* front, bool videos, const TapOnce& tapOnce);

using Journal = std::function<void(const char* ev, nlohmann::json body)>;

// The loopback server the API points at while the sim runs, and the redeem of one token.
class RedeemRun {
 public:
  RedeemRun(const std::string& token, Journal journal);
  ~RedeemRun();
  RedeemRun(const RedeemRun&) = delete;
  RedeemRun& operator=(const RedeemRun&) = delete;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace rewardbot
