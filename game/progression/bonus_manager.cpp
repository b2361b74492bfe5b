/*
 * Looks up one-time tokens over the network and remembers the used ones in a MessagePack file. A
 * redeem passes the local checks, marks the token as in flight and sends a GET; the reply is
 * parsed by readReply and handed to the caller's handler, whose answer decides whether
 * consumeToken runs. The set of used tokens is loaded at construction, so later redeems of those
 * tokens are answered without a request.
 */
#include "game/progression/bonus_manager.h"

#include <utility>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/net/bonus_token.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"

using nlohmann::json;

BonusManager* BonusManager::shared() {
  // Never deleted, so the `this` held by a pending GET callback stays valid for the shared
  // manager.
  static BonusManager* manager = new BonusManager();
  return manager;
}

BonusManager::BonusManager() { loadConsumedTokens(); }

std::string BonusManager::getDataFile() { return engine::FileSystem::getInstance()->writableFolder() + kFileName; }

void BonusManager::loadConsumedTokens() {
  const json doc = zorva::parseMsgPackFile(getDataFile());
  const json* tokens = zorva::findMember(doc, "tokens");
  if (!tokens || !tokens->is_array()) return;
  // Collected aside and moved in at the end: one entry that is not a string abandons the load and
  // leaves tokens_ as it was, not half filled.
  std::set<std::string> read;
  for (const json& t : *tokens) {
    if (!t.is_string()) return;
    read.insert(t.get<std::string>());
  }
  tokens_ = std::move(read);
}

bool BonusManager::saveConsumedTokens() {
  // The set becomes an array under one key: tokens b and a are written as {"tokens": ["a", "b"]},
  // the shape loadConsumedTokens expects.
  const json doc = {{"tokens", tokens_}};
  if (engine::FileSystem::getInstance()->writeData(engine::Data(json::to_msgpack(doc)), getDataFile())) return true;
  engine::log("[Bonus] the used tokens could not be written");
  return false;
}

bool BonusManager::readReply(const std::string& body, bool& valid, json& rewards) {
  const json doc = zorva::parseJson(body);
  const json* payload = zorva::findMember(doc, "payload");
  const json* status = payload ? zorva::findMember(*payload, "status") : nullptr;
  if (!status) return false;
  // A status that is not a number, such as "0" in quotes, makes a readable reply for an invalid
  // token: the result is true and valid is false. With status 0 but no rewards the result is false
  // although valid is already true, so callers must test the result first.
  valid = status->is_number() && *status == 0;
  if (!valid) return true;
  const json* r = zorva::findMember(*payload, "rewards");
  if (!r) return false;
  rewards = *r;
  return true;
}

bool BonusManager::redeemToken(const std::string& token, Handler handler) {
  if (!zorva::isAcceptableBonusToken(token)) {
    engine::log("[Bonus] a token must have 1 to 128 bytes; refused");
    return false;
  }
  if (!handler || inFlight_.count(token) != 0) return false;
  if (isTokenConsumed(token)) {
    handler(false, json(""));
    return false;
  }
  // Marked before the request goes out, so a second redeem of the same token is turned away until
  // the reply callback erases the mark.
  inFlight_.insert(token);
  zorva::NetworkUtils::GET(zorva::bonusConsumePath(token) + "/multiple",
                           [this, token, handler = std::move(handler)](bool ok, const std::string& body) {
                             // Erased ahead of the early returns, so a failed request or an
                             // unreadable reply leaves the token free to be tried again. In those
                             // two cases the handler is not called.
                             inFlight_.erase(token);
                             if (!ok) return;
                             bool valid = false;
                             json rewards;
                             if (!readReply(body, valid, rewards)) {
                               engine::log("[Bonus] unreadable reply (%zu bytes)", body.size());
                               return;
                             }
                             if (!valid) {
                               handler(false, json(""));
                               return;
                             }
                             // A handler that returns false leaves the token unrecorded, and it
                             // can be redeemed again later.
                             if (handler(true, rewards)) consumeToken(token);
                           });
  return true;
}

void BonusManager::consumeToken(const std::string& token) {
  tokens_.insert(token);
  saveConsumedTokens();
  zorva::NetworkUtils::POST(zorva::bonusConsumePath(token), std::string(), [](bool ok, const std::string&) {
    engine::log(ok ? "[Bonus] consume rsp: ok" : "[Bonus] consume rsp: failed");
  });
}
