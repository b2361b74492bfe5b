#pragma once
// The player's account with the game's server. Every player gets a guest account the first time
// the game reaches the server: the store registers the device and keeps the session token and
// user id it is given in the file "guid" of the writable folder. Every API request carries the
// token, and a 403 answer to such a request signs the player out, which registers a fresh guest.
//
// The file is the MessagePack encoding of the record's JSON object; it is written atomically
// and readable by the owner only. Neither the token nor a server reply is ever logged.
//
// Made on first use and kept for the process; GL thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

class AccountStore {
 public:
  // The process-wide store; the first call reads the account file.
  static AccountStore* shared();

  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Reads the account file; a missing, unreadable or malformed file leaves no record.
  void loadData();
  // Writes the record; nothing while there is none.
  void saveData();

  bool isGuest() const;
  // A copy of the session token; empty without a record.
  std::string getToken() const;
  // The record, or null before the first registration.
  const AccountInfo* getAccountInfo() const { return record_ ? &*record_ : nullptr; }

  // Makes sure a guest account exists: with a stored token the callback hears true at once;
  // otherwise the device registers ("user/register"). Only one registration is in flight; a
  // call made meanwhile hears the same outcome. A reply that is not a JSON object holding a
  // token counts as a failure. The callback may be empty.
  void signInAnonymously(const std::function<void(bool)>& callback);

  // Back to a fresh guest: signs out of the record's social platform, resets the record (empty
  // token) and saves it, then registers a new guest at once.
  void signOut();

  void addListener(AccountListener* listener);
  void removeListener(AccountListener* listener);
  void notifyChanged();

 private:
  AccountStore();
  void finishRegistration(bool ok, const std::string& body);

  std::optional<AccountInfo> record_;
  std::vector<AccountListener*> listeners_;
  bool registering_ = false;
  std::vector<std::function<void(bool)>> waiting_;
};

// The account file's full path.
std::string getAccountFile();
