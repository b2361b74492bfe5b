#pragma once
// The player's account with the game's server. Every player gets a guest account the first time
// the game reaches the server: the store registers the device and keeps the session token and
// user id it is given in the file "guid" of the writable folder. Every API request carries the
// token, and a 403 answer to such a request signs the player out, which registers a fresh guest.
//
// The file is the MessagePack encoding of the record's JSON object; it is written atomically
// and readable by the owner only. A file that cannot be read is set aside as "guid.bad" (and
// so on) before anything writes a new one. Neither the token nor a server reply is ever logged.
//
// Made on first use and kept for the process; GL thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/services/net/session.h"
#include "game/play/user_data.h"
#include "platform/mellix/mellix.h"

enum class AccountType : int32_t { Guest = 0, Facebook = 1, Apple = 2, Google = 3 };

struct AccountInfo {
  std::string token;
  int32_t id = 0;
  std::string name;
  std::string avatar = defaultAvatar();
  AccountType type = AccountType::Guest;
  int64_t ts = 0;  // the last successful social sign-in, seconds since the epoch

  // Every field back to its default.
  void clear() { *this = AccountInfo(); }
  // The deployment's default avatar address.
  static std::string defaultAvatar();
};

// {"avatar", "id", "name", "token", "ts", "type"}.
nlohmann::json toJson(const AccountInfo& info);
// Reads each key by itself: a missing key or one of the wrong kind leaves its field as it was.
// Texts are taken only from strings; "id", "type" and "ts" from any number in range.
void fromJson(const nlohmann::json& json, AccountInfo& info);

class AccountListener {
 public:
  virtual void onAccountChanged() = 0;

 protected:
  ~AccountListener() = default;
};

// The store is the session the HTTP utility reads and the account the progress layer syncs
// through; both sit below it, so install() hands the store to them at launch.
class AccountStore : public zorva::SessionHook, public PlayerAccount {
 public:
  // The process-wide store; the first call reads the account file.
  static AccountStore* shared();
  // Installs the store as the HTTP utility's session and the progress layer's account.
  static void install();

  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Reads the account file; a missing, unreadable or malformed file leaves no record, and the
  // last two are set aside.
  void loadData();
  // Writes the record; nothing while there is none.
  void saveData();

  bool isGuest() const override;
  // A copy of the session token; empty without a record.
  std::string getToken() const;
  std::string sessionToken() const override { return getToken(); }
  // A 403 to a request that carried the token ends the session; the refused token can upload
  // nothing more.
  void onSessionRefused() override { endSession(); }
  int accountId() const override { return record_ ? record_->id : 0; }
  // The record, or null before the first registration.
  const AccountInfo* getAccountInfo() const { return record_ ? &*record_ : nullptr; }

  // Makes sure a guest account exists: with a stored token the callback hears true at once;
  // otherwise the device registers ("user/register"). Only one registration is in flight; a
  // call made meanwhile hears the same outcome. A reply that is not a JSON object holding a
  // token counts as a failure. The callback may be empty.
  void signInAnonymously(const std::function<void(bool)>& callback) override;

  // Social sign-in: shows the loading overlay, makes sure a guest account exists, then asks the
  // platform to sign in. The platform answers through the reply functions below. Apple is not
  // offered on this platform.
  void signInFaceBook();
  void signInGoogle();
  void signInApple();
  bool isSignInAppleSupported() const;

  // The platform's replies. An answer is taken only while a sign-in started here is waiting for
  // one; an empty identity fails the sign-in without a request, otherwise the guest account is
  // bound to the identity ("user/bindFacebook", "user/bindGoogle", "user/bindApple").
  void onFacebookRsp(const std::string& uid, const std::string& accessToken, const std::string& name,
                     const std::string& avatar);
  // Only the second text, the ID token, is used.
  void onGoogleRsp(const std::string& uid, const std::string& idToken, const std::string& name,
                   const std::string& avatar);
  void onAppleAuthRsp(const std::string& uid, const std::string& identityToken, const std::string& authorizationCode,
                      const std::string& fullName);
  // Completes an accepted bind: the record takes the type and the sign-in time (the guest's token
  // and id stay), then the cloud copy syncs and the listeners hear of the change. A body that is
  // not JSON fails the sign-in.
  void handleSignInRsp(AccountType type, const std::string& body);
  // Ends the waiting sign-in as failed: removes the loading overlay.
  void onSignInFailed();

  // Back to a fresh guest. A social account first uploads the cloud copy when this process
  // holds a merged copy that is ahead of the server's, under the account's token; then the
  // store signs out of the record's social platform, resets the record (empty token) and saves
  // it, and registers a new guest at once. The upload's reply is not awaited.
  void signOut();
  // The player's own sign-out from a social account; a guest has nothing to sign out of.
  void signOutByUser();
  // Wipes everything local once the server has deleted the account: signs out (uploading
  // nothing to the deleted account), clears the settings, the item counts and the progress, and
  // removes the player's files kept beside the account with the experiment database.
  void clearData();

  // Opens the sign-in failure dialog; the dialogs sit above this library, so the launch installs
  // it. Without one a failed sign-in only removes the loading overlay.
  static void setSignInFailureOpener(std::function<void()> opener);

  void addListener(AccountListener* listener);
  void removeListener(AccountListener* listener);
  void notifyChanged();

 private:
  AccountStore();
  void finishRegistration(bool ok, const std::string& body);
  // The sign-out without the upload.
  void endSession();
  void startSocialSignIn(mellix::kSocialPlatform platform, const char* event);
  // Whether a platform answer is expected now; logs and refuses one that is not.
  bool takeSignInAnswer(const char* which);
  void bind(const char* path, AccountType type, const nlohmann::json& body);

  // Calls into parts that are not part of this library yet, each kept in one place.
  static void showLoadingOverlay();
  static void removeLoadingOverlay();
  static void showSignInFailureDialog();
  static void syncUserDataCloudCopy(const std::function<void()>& done);
  static void uploadUserDataCloudCopyIfAhead();
  static void forgetUserDataCloudCopy();
  static void clearUserDataProgress();
  static void clearMiniEventStates();
  static void removePlayerFiles();

  std::optional<AccountInfo> record_;
  std::vector<AccountListener*> listeners_;
  bool registering_ = false;
  bool signInPending_ = false;
  std::vector<std::function<void(bool)>> waiting_;
};

// The account file's full path.
std::string getAccountFile();
