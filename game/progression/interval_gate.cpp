#include "game/progression/interval_gate.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

#include "app/settings.h"
#include "framework/ui/layout/values.h"
#include "platform/mellix/mellix.h"

int intervalValue(const std::string& piece) {
  size_t i = 0;
  while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
  long long v = 0;
  for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i)
    v = std::min<long long>(v * 10 + (piece[i] - '0'), INT_MAX);
  return static_cast<int>(negative ? -v : v);
}

bool intervalDue(const std::string& thresholds, int& counter, int progress, bool& stored) {
  stored = false;
  const std::vector<std::string> t = zorva::split(thresholds, ',');
  const int n = static_cast<int>(t.size());
  if (counter == 0)
    for (int k = n - 1; k >= 1; --k)
      if (progress >= intervalValue(t[static_cast<size_t>(k)])) {
        counter = k;
        stored = true;
        break;
      }
  return counter >= 0 && counter < n && progress >= intervalValue(t[static_cast<size_t>(counter)]);
}

bool intervalGateDue(const char* thresholdKey, const char* counterKey, int progress) {
  int counter = Settings::getInt(counterKey, 0);
  bool stored = false;
  const bool due = intervalDue(mellix::getStringConfig(thresholdKey), counter, progress, stored);
  if (stored) Settings::set(counterKey, counter);
  return due;
}
