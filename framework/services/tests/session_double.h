#pragma once
// The services tests run the HTTP utility against this session: it holds a token the test sets
// and counts the sign-outs a refused token asks for. reset() installs it.
#include <string>

#include "framework/services/net/session.h"

namespace session_double {

class Session final : public zorva::SessionHook {
 public:
  std::string sessionToken() const override { return token; }
  // Ending the session clears the token, as the account store's sign-out does.
  void onSessionRefused() override {
    ++signOuts;
    token.clear();
  }
  std::string token;
  int signOuts = 0;
};

inline Session& session() {
  static Session s;
  return s;
}

inline void reset() {
  session() = Session();
  zorva::setSessionHook(&session());
}
inline void setToken(const std::string& token) {
  zorva::setSessionHook(&session());
  session().token = token;
}
inline int signOutCount() { return session().signOuts; }

}  // namespace session_double
