#pragma once
// The analytics entry point. Every analytics event and user property of the app passes through
// here; one call fans out, always in this order, to the platform analytics SDK, the own event
// service, and (for the names that have a token) the attribution service. See stats_sink.h for
// the receivers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class OwnEventService;
class StatsSink;

// One rounding rule of an integer user property: values at or above `minimum` are rounded
// toward zero to a multiple of `step`.
struct UserPropertyPrecision {
  int32_t minimum = 0;
  int32_t step = 1;
};

// Turns integer user properties into text, coarsened by its rules so that the analytics side
// sees brackets rather than every value.
class UserPropertyFormatter {
 public:
  explicit UserPropertyFormatter(std::vector<UserPropertyPrecision> rules);

  // Stores a formatter with a copy of the rules under the name, replacing an earlier one.
  static void setFormatter(const std::string& name, const std::vector<UserPropertyPrecision>& rules);
  // The formatter registered for the name, else the default one (plain decimal text).
  static const UserPropertyFormatter& getFormatter(const std::string& name);

  std::string format(int32_t value) const;

 private:
  std::vector<UserPropertyPrecision> rules_;
};

class Stats {
 public:
  // An event without parameters; it carries the common parameters when there are any.
  static void onEvent(const std::string& name);
  // An event with parameters: a JSON object, or null for none. The common parameters are
  // merged in and replace members of the same name.
  static void onEvent(const std::string& name, const nlohmann::json& params);

  static void setUserProperty(const std::string& name, int32_t value);
  static void setUserProperty(const std::string& name, const std::string& value);
  // A literal would otherwise pick the integer overload's neighbour through pointer-to-bool.
  static void setUserProperty(const std::string& name, const char* value) {
    setUserProperty(name, std::string(value ? value : ""));
  }
  static void setUserPropertyPrecision(const std::string& name, const std::vector<UserPropertyPrecision>& rules);

  // Parameters added to every event (the running experiment's "exp_id" and "exp_group").
  static void addCommonParameters(const nlohmann::json& params);
  static void clearCommonParameter(const std::string& key);
  static void clearCommonParameters(const std::vector<std::string>& keys);

  // Application life cycle, passed on to the own event service.
  static void onAppLaunch();
  static void onAppEnterBackground();
  static void onAppEnterForeground();

  // Replaces the receivers (tests install a recording sink); null restores the production ones.
  static void setSink(StatsSink* sink);
  // The own event service behind the production receivers (installed at launch; not owned).
  static void setOwnEventService(OwnEventService* service);
};

// The attribution token of an event name, or null when the name has none.
const char* getAdjustKey(const char* name);

// The attribution tokens belong to the deployment's attribution account and come from the
// deployment settings as an object {event name: token}. Only the fixed event names are taken,
// and only tokens of six lowercase letters or digits; anything else is refused with a log line
// that names the event (never the token). Answers how many tokens were taken.
size_t setAdjustEventTokens(const nlohmann::json& tokens);
// The fixed list of event names that have an attribution token.
const std::vector<std::string>& adjustEventNames();
