#include "framework/services/net/session.h"

namespace zorva {

namespace {

SessionHook*& installed() {
  static SessionHook* hook = nullptr;
  return hook;
}

}  // namespace

void setSessionHook(SessionHook* hook) { installed() = hook; }

std::string sessionToken() { return installed() ? installed()->sessionToken() : std::string(); }

int sessionAccountId() { return installed() ? installed()->accountId() : 0; }

void endRefusedSession() {
  if (installed()) installed()->onSessionRefused();
}

}  // namespace zorva
