#pragma once
// When a prompt that repeats at growing intervals (rate us, the sign-in guide) is due. The
// thresholds are a remote text of comma-separated numbers T[0..n-1]; a stored counter c says how
// many of them were used. With c = 0 a player who already passed several thresholds skips to
// the highest one reached (never to T[0]), and that counter is stored. Due when c < n and
// progress >= T[c]. Whoever opens the prompt adds one to the counter.
#include <string>

// The value of one threshold: leading blanks, an optional sign, the leading digits; 0 without
// digits.
int intervalValue(const std::string& piece);

// The rule over given inputs; `counter` may be raised (the skip) and then `stored` is true.
bool intervalDue(const std::string& thresholds, int& counter, int progress, bool& stored);

// The rule over the remote configuration string and the setting under counterKey.
bool intervalGateDue(const char* thresholdKey, const char* counterKey, int progress);
