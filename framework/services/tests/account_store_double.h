#pragma once
// The services tests run the HTTP utility against this stand-in of the account store: it holds
// a token the test sets and counts the sign-outs it is asked for.
#include <string>

namespace account_double {

void setToken(const std::string& token);
// Sign-outs asked for so far; each one also clears the token, as the real store does.
int signOutCount();
void reset();

}  // namespace account_double
