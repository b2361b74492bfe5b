#pragma once
// The player's session as the HTTP utility sees it: the token every API request carries and the
// step that ends the session when the server refuses that token. The account store lives in the
// game, above the framework, so it installs itself here at launch; until then there is no
// session (an empty token, and nothing to end).
#include <string>

namespace zorva {

class SessionHook {
 public:
  virtual ~SessionHook() = default;
  // The current session token; empty when the player has none.
  virtual std::string sessionToken() const = 0;
  // A request that carried a token was answered 403: the session is over.
  virtual void onSessionRefused() = 0;
  // The id of the player's account record, which feedback carries; 0 without a record.
  virtual int accountId() const { return 0; }
};

// Installs the session (null removes it). The hook is not owned.
void setSessionHook(SessionHook* hook);
// The current session token, or "" without a session.
std::string sessionToken();
// Ends the session after a refused token; nothing without a session.
void endRefusedSession();
// The account record's id, or 0 without a session.
int sessionAccountId();

}  // namespace zorva
