/*
 * Turns a one-time token into a reward with two requests on the same path: a GET asks what it is
 * worth and a POST reports it used. redeemToken turns away unacceptable, waiting and used tokens
 * before the GET; the reply goes to onLookup, which parses it, writes the token down, pays and
 * then posts. Two sets carry the state between these steps: the used tokens, mirrored in a
 * MessagePack file, and the tokens still waiting for a reply.
 */
#include "game/progression/redeem_store.h"

#include <utility>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/bonus_token.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/dialog/touch_shield.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"

using nlohmann::json;

namespace {

// A function-local static is built on first use, so a messenger can be installed at any point of
// start-up.
RedeemStore::Messenger& messenger() {
  static RedeemStore::Messenger m;
  return m;
}

// The texts of a "tokens" member, or false when it is not a list of texts.
bool readTokens(const json& doc, std::vector<std::string>& out) {
  const json* tokens = zorva::findMember(doc, "tokens");
  if (!tokens || !tokens->is_array()) return false;
  for (const json& t : *tokens) {
    // One entry of another type rejects the whole list. The entries before it are already in out
    // by then, so a caller may use out only when the result is true.
    if (!t.is_string()) return false;
    out.push_back(t.get<std::string>());
  }
  return true;
}

}  // namespace

RedeemStore* RedeemStore::shared() {
  static RedeemStore* store = new RedeemStore();
  return store;
}

RedeemStore::RedeemStore() { loadConsumedTokens(); }

void RedeemStore::setMessenger(Messenger m) { messenger() = std::move(m); }

void RedeemStore::tell(const std::string& key) {
  const std::string text = zorva::L_STR(key);
  if (messenger()) {
    messenger()(text);
  } else {
    zorva::Toast::show(text);
  }
}

std::string RedeemStore::getDataFile() { return engine::FileSystem::getInstance()->writableFolder() + kFileName; }

void RedeemStore::loadConsumedTokens() {
  std::vector<std::string> tokens;
  if (!readTokens(zorva::parseMsgPackFile(getDataFile()), tokens)) return;
  // The file was read into a local list first, so a failed read returns above without touching the
  // set. Duplicates in the file merge here.
  tokens_ = std::unordered_set<std::string>(tokens.begin(), tokens.end());
}

bool RedeemStore::isTokenConsumed(const std::string& token) {
  // While no token is known, each call reads the file again, so one that becomes readable later is
  // still picked up.
  if (tokens_.empty()) loadConsumedTokens();
  return tokens_.count(token) != 0;
}

bool RedeemStore::saveConsumedToken(const std::string& token) {
  // The token enters the set before the write, and a failed write does not take it out again;
  // onLookup does that itself when it gets false.
  tokens_.insert(token);
  json doc = {{"tokens", json::array()}};
  for (const std::string& t : tokens_) doc["tokens"].push_back(t);
  if (engine::FileSystem::getInstance()->writeData(engine::Data(json::to_msgpack(doc)), getDataFile())) return true;
  engine::log("[Redeem] the used tokens could not be written");
  return false;
}

void RedeemStore::consumeToken(const std::string& token) {
  saveConsumedToken(token);
  sendConsume(token);
}

void RedeemStore::sendConsume(const std::string& token) {
  zorva::NetworkUtils::POST(zorva::bonusConsumePath(token), std::string(), [](bool ok, const std::string&) {
    engine::log(ok ? "[Redeem] consume rsp: ok" : "[Redeem] consume rsp: failed");
  });
}

bool RedeemStore::rewardTypeOf(const std::string& name, VirtualItemType& type) {
  static const std::pair<const char*, VirtualItemType> kNames[] = {
      {"COIN", kCoins}, {"CHANGE", kChange}, {"HINT", kHints}, {"REFRESH", kRefresh}, {"WAND", kWand}};
  // Without a match type keeps its old value, so the caller must look at the result before using
  // it.
  for (const auto& [n, t] : kNames)
    if (name == n) {
      type = t;
      return true;
    }
  return false;
}

RedeemStore::Reply RedeemStore::readReply(const std::string& body) {
  Reply r;
  const json doc = zorva::parseJson(body);
  const json* status = zorva::findMember(doc, "status");
  // Returning r untouched means kBad, the default kind, so each check that fails early reports a
  // bad reply.
  if (!status || !status->is_number()) return r;
  // Any status other than 0 counts as expired, and the content is then not read at all.
  if (*status != 0) {
    r.kind = Reply::kExpired;
    return r;
  }
  const json* content = zorva::findMember(doc, "content");
  const json* count = content ? zorva::findMember(*content, "count") : nullptr;
  if (!content || !content->is_object() || !count || !count->is_number()) return r;
  // The fallback of -1 fails the range check below. A count of 0 or 100000 passes and 100001 is a
  // bad reply, so the later cast to int cannot lose anything.
  const int64_t n = zorva::asInt64(*count, -1);
  if (n < 0 || n > kMaxCount) return r;
  if (!rewardTypeOf(zorva::readString(*content, "type"), r.type)) {
    r.kind = Reply::kUnknownType;
    return r;
  }
  r.kind = Reply::kReward;
  r.count = static_cast<int>(n);
  return r;
}

bool RedeemStore::redeemToken(const std::string& token) {
  if (!zorva::isAcceptableBonusToken(token)) {
    engine::log("[Redeem] a token must have 1 to 128 bytes; refused");
    return false;
  }
  if (inFlight_.count(token) != 0) return false;
  if (isTokenConsumed(token)) {
    tell("You have already claimed the reward.");
    return false;
  }
  // Entered before the request goes out, so a second call for the same token is refused until
  // onLookup removes it.
  inFlight_.insert(token);
  zorva::NetworkUtils::GET(zorva::bonusConsumePath(token),
                           [this, token](bool ok, const std::string& body) { onLookup(token, ok, body); });
  return true;
}

void RedeemStore::onLookup(const std::string& token, bool ok, const std::string& body) {
  // Removed before any return below, so every outcome ends the wait and none blocks the token
  // until a restart.
  inFlight_.erase(token);
  // No reply, a 403 or a time-out: the token stays unused and may be tried again.
  if (!ok) return;
  const Reply r = readReply(body);
  switch (r.kind) {
    case Reply::kBad:
      engine::log("[Redeem] failed to parse rsp (%zu bytes)", body.size());
      return;
    case Reply::kExpired:
      tell("The reward is expired.");
      return;
    case Reply::kUnknownType:
      tell("Please upgrade to the latest version.");
      return;
    case Reply::kReward:
      break;
  }
  // Written down first: a token that cannot be recorded pays nothing, so it cannot pay twice.
  if (!saveConsumedToken(token)) {
    // Taken back out of memory, or the next attempt would be told that the reward was already
    // claimed.
    tokens_.erase(token);
    return;
  }
  // One slot per item kind, indexed by its type: a reply of 3 hints sets counts[kHints] to 3 and
  // leaves the other slots at zero.
  std::vector<int> counts(7, 0);
  counts[static_cast<size_t>(r.type)] = r.count;
  // The collect dialog credits as it opens; with no screen to open it on (the player left) the
  // reward is credited all the same.
  if (!showCollectAnimation(counts, kWayFree) && r.count > 0) CoinManager::shared()->add(r.type, r.count, kWayFree);
  // Sent after the reward is paid. If this request fails the reward stays, and the file already
  // keeps the token from being used again on this device.
  sendConsume(token);
}
