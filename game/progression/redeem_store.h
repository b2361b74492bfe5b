#pragma once
// Redeem links: a one-time token that the game's server turns into coins or a tool. The store
// asks the server what a token is worth ("bonus/consume/<token>"), records the token as used in
// the file "redeem", pays the reward through the collect dialog, then tells the server. A token
// pays once per device: it is written down before its reward is credited, so a kill between the
// two loses at most that one reward and never pays it twice. A token whose look-up is still on
// its way is not asked about again.
//
// Replies are read with checked readers: anything that is not the expected object, an unknown
// reward name, or a count below 0 or above kMaxCount changes nothing and is logged. GL thread
// only; the store must outlive the replies it waits for (the shared one is never freed).
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/progression/virtual_item.h"

class RedeemStore {
 public:
  static constexpr const char* kFileName = "redeem";
  // The most of one item a token may pay; a larger count is a bad reply.
  static constexpr int kMaxCount = 100000;

  // What a look-up reply says.
  struct Reply {
    enum Kind { kBad, kExpired, kUnknownType, kReward };
    Kind kind = kBad;
    VirtualItemType type = kCoins;
    int count = 0;
  };

  // The process-wide store, loaded on first use.
  static RedeemStore* shared();
  // A store loaded from the file now (a restart in tests).
  RedeemStore();
  RedeemStore(const RedeemStore&) = delete;
  RedeemStore& operator=(const RedeemStore&) = delete;

  // Shows the player one of the store's messages. The dialogs install a confirm popup; without
  // one the text goes to a toast.
  using Messenger = std::function<void(const std::string& text)>;
  static void setMessenger(Messenger messenger);

  static std::string getDataFile();
  // The tokens of the file replace the set; a missing or unreadable file, or a "tokens" member
  // that is not a list of texts, leaves the set as it was.
  void loadConsumedTokens();
  // The whole flow. False when nothing was asked: an empty or over-long token, a token already
  // used (with its message) or one already on its way.
  bool redeemToken(const std::string& token);
  bool isTokenConsumed(const std::string& token);
  bool isInFlight(const std::string& token) const { return inFlight_.count(token) != 0; }
  // Records the token, then tells the server.
  void consumeToken(const std::string& token);
  // Adds the token and rewrites the file; false (logged) when the file could not be written.
  bool saveConsumedToken(const std::string& token);

  // The reward type names of the server: "COIN", "CHANGE", "HINT", "REFRESH", "WAND" (exact).
  static bool rewardTypeOf(const std::string& name, VirtualItemType& type);
  static Reply readReply(const std::string& body);

 private:
  // The server is told; its answer is only logged.
  static void sendConsume(const std::string& token);
  void onLookup(const std::string& token, bool ok, const std::string& body);
  static void tell(const std::string& key);

  std::unordered_set<std::string> tokens_;
  std::unordered_set<std::string> inFlight_;
};
