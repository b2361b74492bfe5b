#include "game/social/account_store.h"

#include "game/play/user_data.h"

#include <algorithm>

#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/config/deployment.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/progression/coin_manager.h"
#include "game/progression/mini_event.h"
#include "platform/ab_testing_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/quantile_manager.h"
#include "platform/stats.h"
#include "platform/user_info_tracker.h"

using nlohmann::json;

std::string AccountInfo::defaultAvatar() { return zorva::deployment().defaultAvatarUrl; }

json toJson(const AccountInfo& info) {
  return json{{"token", info.token}, {"id", info.id},  {"name", info.name}, {"avatar", info.avatar},
              {"type", static_cast<int32_t>(info.type)}, {"ts", info.ts}};
}

void fromJson(const json& j, AccountInfo& info) {
  info.token = zorva::readString(j, "token", info.token);
  info.id = zorva::readInt(j, "id", info.id);
  info.name = zorva::readString(j, "name", info.name);
  info.avatar = zorva::readString(j, "avatar", info.avatar);
  info.type = static_cast<AccountType>(zorva::readInt(j, "type", static_cast<int>(info.type)));
  info.ts = zorva::readInt64(j, "ts", info.ts);
}

std::string getAccountFile() { return engine::FileSystem::getInstance()->writableFolder() + "guid"; }

AccountStore* AccountStore::shared() {
  static AccountStore* store = new AccountStore();
  return store;
}

void AccountStore::install() {
  zorva::setSessionHook(shared());
  UserData::setAccount(shared());
}

AccountStore::AccountStore() { loadData(); }

void AccountStore::loadData() {
  record_.reset();
  engine::FileSystem* files = engine::FileSystem::getInstance();
  const std::string path = getAccountFile();
  const engine::Data data = files->readData(path);
  json decoded;
  if (!data.isNull() && zorva::decodeMsgPack(data.bytes(), data.size(), decoded) && decoded.is_object()) {
    AccountInfo info;
    fromJson(decoded, info);
    record_ = info;
    return;
  }
  if (data.isNull() && !files->fileExists(path)) return;  // no account yet
  // A file cut short may still hold a bound account's token: it goes out of the way of the
  // next guest registration's write, so it can be recovered.
  const std::string kept = files->setAside(path);
  engine::log("[Account] failed to parse account file; kept it as %s", kept.empty() ? "nowhere" : kept.c_str());
}

void AccountStore::saveData() {
  if (!record_) return;
  // Keeps the record in memory when the file cannot be written.
  engine::Data bytes(json::to_msgpack(toJson(*record_)));
  if (!engine::FileSystem::getInstance()->writeData(bytes, getAccountFile(),
                                                    engine::FileSystem::Access::OwnerOnly))
    engine::log("[Account] cannot write the account file");
}

bool AccountStore::isGuest() const { return !record_ || record_->type == AccountType::Guest; }

std::string AccountStore::getToken() const { return record_ ? record_->token : std::string(); }

void AccountStore::signInAnonymously(const std::function<void(bool)>& callback) {
  if (record_ && !record_->token.empty()) {
    if (callback) callback(true);
    return;
  }
  if (callback) waiting_.push_back(callback);
  if (registering_) return;
  registering_ = true;

  const json body = {
      {"package_name", mellix::getPackage()}, {"country", mellix::getCountry()},
      {"timezone", mellix::getTimeZone()},    {"os", mellix::getOsVersion()},
      {"model", mellix::getModel()},          {"adid", mellix::getAdjustId()},
  };
  // The store lives for the process, so the reply may find it through `this`.
  zorva::NetworkUtils::POST("user/register", body,
                            [this](bool ok, const std::string& reply) { finishRegistration(ok, reply); });
}

void AccountStore::finishRegistration(bool ok, const std::string& body) {
  registering_ = false;
  if (ok) {
    json reply;
    const bool parsed = zorva::decodeJson(body, reply);
    AccountInfo info;
    fromJson(reply, info);
    if (!parsed || !reply.is_object() || info.token.empty()) {
      engine::log("[Account] registration reply holds no account");
      ok = false;
    } else {
      record_ = info;
      saveData();
      zorva::UserInfoTracker::onUserInfoChanged();
    }
  }
  engine::log("[Account] registration %s", ok ? "accepted" : "failed");
  std::vector<std::function<void(bool)>> waiting;
  waiting.swap(waiting_);
  for (const auto& callback : waiting) callback(ok);
}

void AccountStore::signOut() {
  // What this process played since it merged the copy would be lost with the token.
  if (!isGuest()) uploadUserDataCloudCopyIfAhead();
  endSession();
}

void AccountStore::endSession() {
  forgetUserDataCloudCopy();
  if (record_) {
    if (record_->type == AccountType::Facebook) mellix::signOut(mellix::kFacebook);
    if (record_->type == AccountType::Google) mellix::signOut(mellix::kGoogle);
    record_->clear();
    saveData();
  }
  signInAnonymously({});
}

void AccountStore::addListener(AccountListener* listener) { listeners_.push_back(listener); }

void AccountStore::removeListener(AccountListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void AccountStore::notifyChanged() {
  // A listener may change the list while it is told.
  const std::vector<AccountListener*> listeners = listeners_;
  for (AccountListener* l : listeners) l->onAccountChanged();
}

void AccountStore::signOutByUser() {
  if (!record_ || record_->type == AccountType::Guest) return;
  signOut();
  clearUserDataProgress();
}

void AccountStore::clearData() {
  endSession();
  Settings::clearAllData();
  CoinManager::shared()->clearData();
  clearMiniEventStates();
  clearUserDataProgress();
  removePlayerFiles();
  zorva::ABTestingManager::shared()->clearData();
}

// The player's files kept beside the account in the writable folder: the old-format save, the
// event states and achievements with the downloaded event packages, and the ad-value quantiles.
// A file that will not go is logged and the others still go.
void AccountStore::removePlayerFiles() {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  for (const char* name : {"data", "event_states", "event_achv", QuantileManager::kFileName}) {
    const std::string path = files->writableFolder() + name;
    if (files->fileExists(path) && !files->removeFile(path)) engine::log("[Account] cannot remove %s", name);
  }
  const std::string packages = zorva::EventAssetManager::cacheFolder();
  if (files->directoryExists(packages) && !files->removeDirectory(packages))
    engine::log("[Account] cannot remove the event packages");
}

bool AccountStore::isSignInAppleSupported() const { return mellix::isSignInSupported(mellix::kApple); }

void AccountStore::signInFaceBook() { startSocialSignIn(mellix::kFacebook, "Sign_in_fb_success"); }
void AccountStore::signInGoogle() { startSocialSignIn(mellix::kGoogle, "Sign_in_google_success"); }
void AccountStore::signInApple() { startSocialSignIn(mellix::kApple, "Sign_in_apple_success"); }

void AccountStore::startSocialSignIn(mellix::kSocialPlatform platform, const char* event) {
  showLoadingOverlay();
  signInAnonymously([this, platform, event](bool ok) {
    if (!ok) {
      removeLoadingOverlay();
      return;
    }
    signInPending_ = true;
    mellix::signIn(platform);
    // Sent when the platform sign-in is asked for, not when it succeeds.
    Stats::onEvent(event);
  });
}

bool AccountStore::takeSignInAnswer(const char* which) {
  if (signInPending_) return true;
  engine::log("[Account] %s answer without a sign-in, ignored", which);
  return false;
}

void AccountStore::onFacebookRsp(const std::string& uid, const std::string& accessToken, const std::string& name,
                                 const std::string& avatar) {
  if (!takeSignInAnswer("Facebook")) return;
  if (uid.empty() || accessToken.empty()) {
    onSignInFailed();
    return;
  }
  bind("user/bindFacebook", AccountType::Facebook,
       json{{"uid", uid}, {"name", name}, {"avatar", avatar}, {"accessToken", accessToken}});
}

void AccountStore::onGoogleRsp(const std::string&, const std::string& idToken, const std::string&,
                               const std::string&) {
  if (!takeSignInAnswer("Google")) return;
  if (idToken.empty()) {
    onSignInFailed();
    return;
  }
  bind("user/bindGoogle", AccountType::Google, json{{"idToken", idToken}});
}

void AccountStore::onAppleAuthRsp(const std::string& uid, const std::string& identityToken,
                                  const std::string& authorizationCode, const std::string& fullName) {
  if (!takeSignInAnswer("Apple")) return;
  bind("user/bindApple", AccountType::Apple,
       json{{"uid", uid}, {"fullName", fullName}, {"identityToken", identityToken},
            {"authorizationCode", authorizationCode}});
}

void AccountStore::bind(const char* path, AccountType type, const json& body) {
  zorva::NetworkUtils::POST(path, body, [this, path, type](bool ok, const std::string& reply) {
    engine::log("[Account] %s %s", path, ok ? "accepted" : "failed");
    if (ok)
      handleSignInRsp(type, reply);
    else
      onSignInFailed();
  });
}

void AccountStore::handleSignInRsp(AccountType type, const std::string& body) {
  if (!takeSignInAnswer("bind")) return;
  json reply;
  if (!zorva::decodeJson(body, reply) || !record_) {
    engine::log("Got wrong rsp from server");
    onSignInFailed();
    return;
  }
  signInPending_ = false;
  record_->type = type;
  record_->ts = engine::clock::wallSeconds();
  saveData();
  syncUserDataCloudCopy([this] {
    removeLoadingOverlay();
    notifyChanged();
  });
}

void AccountStore::onSignInFailed() {
  signInPending_ = false;
  removeLoadingOverlay();
  showSignInFailureDialog();
}

// The waiting overlay of a social sign-in: no text, no delay; without a running scene nothing
// is shown.
void AccountStore::showLoadingOverlay() { zorva::exp::LoadingLayer::show(0); }
void AccountStore::removeLoadingOverlay() { zorva::exp::LoadingLayer::dismiss(); }
namespace {
std::function<void()>& signInFailureOpener() {
  static std::function<void()> opener;
  return opener;
}
}  // namespace

void AccountStore::setSignInFailureOpener(std::function<void()> opener) { signInFailureOpener() = std::move(opener); }

void AccountStore::showSignInFailureDialog() {
  if (signInFailureOpener())
    signInFailureOpener()();
  else
    engine::log("[Account] no sign-in failure dialog to show");
}
void AccountStore::syncUserDataCloudCopy(const std::function<void()>& done) {
  UserData::shared()->sync([done](bool) { done(); });
}
void AccountStore::uploadUserDataCloudCopyIfAhead() { UserData::shared()->uploadCloudCopyIfAhead(); }
void AccountStore::forgetUserDataCloudCopy() { UserData::shared()->forgetCloudCopy(); }
void AccountStore::clearUserDataProgress() { UserData::shared()->clear(); }
void AccountStore::clearMiniEventStates() { MiniEventManager::shared()->clearData(); }
