// A stand-in of the account store for the services tests; see account_store_double.h.
#include "account_store_double.h"

#include "game/social/account_store.h"

namespace {

std::string gToken;
int gSignOuts = 0;

}  // namespace

namespace account_double {

void setToken(const std::string& token) { gToken = token; }
int signOutCount() { return gSignOuts; }
void reset() {
  gToken.clear();
  gSignOuts = 0;
}

}  // namespace account_double

AccountStore* AccountStore::shared() {
  static AccountStore* store = new AccountStore();
  return store;
}

AccountStore::AccountStore() = default;

std::string AccountStore::getToken() const { return gToken; }

void AccountStore::signOut() {
  ++gSignOuts;
  gToken.clear();
}

std::string AccountInfo::defaultAvatar() { return {}; }
