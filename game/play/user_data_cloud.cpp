// The cloud copy of the progress level and the item counts of a player signed in with a social
// platform. GET "accountData" answers "null" (no copy yet) or {"level": int, "data": {...}}; POST
// sends the same shape. A merge keeps the side that is further on, or at equal levels the larger
// count of each item. Uploads wait until this process has fetched and merged the copy once, so a
// fresh install never overwrites a richer copy on the server. Once merged, a copy is ahead when
// this device's level or counts differ from what the server last held; a sign-out sends such a
// copy before the account's token is gone.
#include <algorithm>
#include <climits>
#include <optional>

#include "app/settings.h"
#include "engine/base/log.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "game/play/linked_services.h"
#include "game/play/user_data.h"

using nlohmann::json;

namespace {

struct Field {
  const char* key;
  int VirtualSaveData::*member;
};

constexpr Field kFields[] = {
    {"l", &VirtualSaveData::level},     {"co", &VirtualSaveData::coins}, {"ji", &VirtualSaveData::jigsaw},
    {"hi", &VirtualSaveData::hints},    {"ref", &VirtualSaveData::refresh}, {"rec", &VirtualSaveData::change},
    {"i", &VirtualSaveData::iq},        {"wd", &VirtualSaveData::wand},
};

// An integral JSON number that fits an int; fractions, texts and out-of-range values do not.
std::optional<int> exactInt(const json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned()) {
    const auto u = v.get<json::number_unsigned_t>();
    if (u > static_cast<json::number_unsigned_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(u);
  }
  const auto i = v.get<json::number_integer_t>();
  if (i < INT_MIN || i > INT_MAX) return std::nullopt;
  return static_cast<int>(i);
}

int localCount(VirtualItemType kind) { return linked::itemCount(kind); }

}  // namespace

void to_json(json& j, const VirtualSaveData& data) {
  j = json::object();
  for (const Field& f : kFields) j[f.key] = data.*f.member;
}

void from_json(const json& j, VirtualSaveData& data) {
  for (const Field& f : kFields)
    if (const json* v = zorva::findMember(j, f.key))
      if (auto n = exactInt(*v)) data.*f.member = *n;
}

bool readCloudReply(const std::string& body, VirtualSaveData& out) {
  out = VirtualSaveData();
  if (body == "null") return true;
  json reply;
  if (!zorva::decodeJson(body, reply) || !reply.is_object()) return false;
  int level = -1;
  if (const json* v = zorva::findMember(reply, "level"))
    if (auto n = exactInt(*v)) level = *n;
  const json* data = zorva::findMember(reply, "data");
  if (level < 0 || (data && !data->is_object())) return false;
  if (data) from_json(*data, out);
  out.level = level;
  return true;
}

VirtualSaveData UserData::localVirtualData() const {
  VirtualSaveData local;
  local.level = totalFinished_;
  local.coins = localCount(kCoins);
  local.hints = localCount(kHints);
  local.change = localCount(kChange);
  local.refresh = localCount(kRefresh);
  local.jigsaw = localCount(kJigsaw);
  local.iq = localCount(kIqTimes);
  local.wand = localCount(kWand);
  return local;
}

bool UserData::mergeVirtualData(const VirtualSaveData& server, VirtualSaveData& out) {
  VirtualSaveData local = localVirtualData();
  const int t = Settings::getInt(Settings::kTotalFinished, 0);
  totalFinished_ = t;
  out.level = t;
  if (t > server.level) {
    local.level = t;
    out = local;
    return true;
  }
  if (t < server.level) {
    totalFinished_ = server.level;
    Settings::set(Settings::kTotalFinished, server.level);
    out.level = server.level;
    setVirtualData(server);
    return false;
  }
  out.coins = std::max(server.coins, local.coins);
  out.jigsaw = std::max(server.jigsaw, local.jigsaw);
  out.hints = std::max(server.hints, local.hints);
  out.refresh = std::max(server.refresh, local.refresh);
  out.change = std::max(server.change, local.change);
  out.wand = std::max(server.wand, local.wand);
  out.iq = std::max(server.iq, local.iq);
  setVirtualData(out);
  return local.coins != server.coins || local.hints != server.hints || local.change != server.change ||
         local.refresh != server.refresh || local.jigsaw != server.jigsaw || local.wand != server.wand;
}

void UserData::setVirtualData(const VirtualSaveData& r) {
  // A record without items never empties the store.
  if (r.coins <= 0 && r.jigsaw <= 0 && r.change <= 0 && r.hints <= 0 && r.refresh <= 0 && r.wand < 1) return;
  const auto write = [](VirtualItemType kind, int value) { linked::writeItemCount(kind, std::max(0, value)); };
  write(kCoins, r.coins);
  write(kJigsaw, r.jigsaw);
  write(kChange, r.change);
  write(kHints, r.hints);
  write(kRefresh, r.refresh);
  write(kWand, r.wand);
  write(kIqTimes, r.iq);
}

void UserData::uploadVirtualData(const VirtualSaveData& data) {
  json body = {{"level", totalFinished_}, {"data", data}};
  VirtualSaveData sent = data;
  sent.level = totalFinished_;
  const int account = cloudAccount_;
  zorva::NetworkUtils::POST(kAccountDataPath, body, [this, sent, account](bool ok, const std::string&) {
    if (!ok) {
      engine::log("[Cloud] upload of %s failed", kAccountDataPath);
      return;
    }
    if (account == cloudAccount_) serverCopy_ = sent;
  });
}

bool UserData::isCloudCopyAhead() const {
  return cloudMerged_ && (!serverCopy_ || localVirtualData() != *serverCopy_);
}

bool UserData::uploadCloudCopyIfAhead() {
  if (!isCloudCopyAhead()) return false;
  uploadVirtualData(localVirtualData());
  return true;
}

void UserData::forgetCloudCopy() {
  cloudMerged_ = false;
  serverCopy_.reset();
  ++cloudAccount_;
}

bool UserData::mergeServerVirtualData(const VirtualSaveData& server) {
  VirtualSaveData out;
  const bool upload = mergeVirtualData(server, out);
  if (upload) uploadVirtualData(out);
  return upload;
}

void UserData::loadServerData(std::function<void(bool)> callback) {
  const int account = cloudAccount_;
  zorva::NetworkUtils::GET(kAccountDataPath, [this, callback, account](bool ok, const std::string& body) {
    // A copy fetched for an account that has signed out since is not merged into the next one.
    if (account != cloudAccount_) {
      engine::log("[Cloud] copy of a former account ignored");
      if (callback) callback(false);
      return;
    }
    onServerData(ok, body, callback);
  });
}

void UserData::onServerData(bool ok, const std::string& body, const std::function<void(bool)>& callback) {
  const auto answer = [&](bool result) {
    if (callback) callback(result);
  };
  if (!ok) {
    answer(false);
    return;
  }
  VirtualSaveData server;
  if (!readCloudReply(body, server)) {
    engine::log("[Cloud] reply of %s refused: not a copy (%zu bytes)", kAccountDataPath, body.size());
    answer(false);
    return;
  }
  serverCopy_ = server;
  VirtualSaveData out;
  if (mergeVirtualData(server, out)) uploadVirtualData(out);
  cloudMerged_ = true;
  answer(true);
}
