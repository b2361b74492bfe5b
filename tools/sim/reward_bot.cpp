/*
 * Answers the reward dialogs by type and runs one redeem against a local HTTP server. RedeemRun
 * swaps the shared deployment's base address for its own server's and puts it back when destroyed,
 * so the object has to live as long as the game should talk to that server.
 */
#include "tools/sim/reward_bot.h"

#include <utility>

#include "engine/test/http_server.h"
#include "framework/services/config/deployment.h"
#include "game/dialogs/daily_first_win_dialog.h"
#include "game/dialogs/turntable_dialog.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/redeem_store.h"

namespace rewardbot {

bool answer(zorva::DialogBase* front, bool videos, const TapOnce& tapOnce) {
  if (auto* wheel = dynamic_cast<TurntableDialog*>(front)) {
    if (wheel->isSpinning()) return true;
    // Without videos only spin index 0 is spun. When the spin tap is refused, control falls
    // through to the claim.
    if (wheel->getSpinIndex() == 0 || videos) {
      if (tapOnce("btn_spin")) return true;
    }
    tapOnce("btn_claim");
    return true;
  }
  if (dynamic_cast<DailyFirstWinDialog*>(front)) {
    if (videos && tapOnce("btn_claim")) return true;
    if (!videos) tapOnce("btn_close");
    return true;
  }
  if (dynamic_cast<CollectCoinDialog*>(front)) {
    if (front->isVisible()) tapOnce("btn_claim");
    return true;
  }
  return false;
}

struct RedeemRun::Server {
  engine::test::HttpServer http;
  std::string previousBase;
};

RedeemRun::RedeemRun(const std::string& token, Journal journal) : server_(std::make_unique<Server>()) {
  auto& http = server_->http;
  const std::string reply =
      nlohmann::json{{"status", 0}, {"content", {{"type", "COIN"}, {"count", kRedeemCoins}}}}.dump();
  // The handler copies the reply, since it is called after this constructor's local string is
  // gone.
  http.on("GET", "/api/bonus/consume/*", [reply](const engine::test::Request&) {
    return engine::test::Reply(200, reply);
  });
  http.on("POST", "/api/bonus/consume/*", [](const engine::test::Request&) { return engine::test::Reply(200, "{}"); });
  http.start();
  server_->previousBase = zorva::deployment().baseUrl;
  zorva::deployment().baseUrl = http.baseUrl() + "/api/";
  const bool asked = RedeemStore::shared()->redeemToken(token);
  journal("redeem", {{"token", token}, {"asked", asked}});
}

RedeemRun::~RedeemRun() {
  // The address is restored before the server stops, so it never names a stopped server.
  zorva::deployment().baseUrl = server_->previousBase;
  server_->http.stop();
}

}  // namespace rewardbot
