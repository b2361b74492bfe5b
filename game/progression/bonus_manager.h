#pragma once
// A general client for one-time bonus tokens: it asks the server for a token's rewards
// ("bonus/consume/<token>/multiple"), hands them to the caller's handler and, when the handler
// takes them, records the token as used in the file "mx_bns" before telling the server. It pays
// and shows nothing itself. A token whose look-up is on its way is not asked about again, and a
// token that cannot be recorded is not reported as taken. GL thread only.
#include <functional>
#include <set>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

class BonusManager {
 public:
  static constexpr const char* kFileName = "mx_bns";
  // Told (true, the rewards) for a valid token, (false, "") for a used or expired one; a true
  // answer means the rewards were taken and the token is to be recorded.
  using Handler = std::function<bool(bool valid, const nlohmann::json& rewards)>;

  static BonusManager* shared();
  // A manager loaded from the file now (a restart in tests).
  BonusManager();
  BonusManager(const BonusManager&) = delete;
  BonusManager& operator=(const BonusManager&) = delete;

  static std::string getDataFile();
  void loadConsumedTokens();
  // {"tokens": the set in ascending order}; false (logged) when it could not be written.
  bool saveConsumedTokens();
  bool isTokenConsumed(const std::string& token) const { return tokens_.count(token) != 0; }
  bool isInFlight(const std::string& token) const { return inFlight_.count(token) != 0; }
  // False when nothing was asked: an empty or over-long token, a used one (the handler hears
  // false at once) or one already on its way.
  bool redeemToken(const std::string& token, Handler handler);
  void consumeToken(const std::string& token);

  // The payload of a look-up reply: {"payload": {"status": number, "rewards": any}}. False for
  // anything else; valid tells a status of 0.
  static bool readReply(const std::string& body, bool& valid, nlohmann::json& rewards);

 private:
  std::set<std::string> tokens_;
  std::unordered_set<std::string> inFlight_;
};
