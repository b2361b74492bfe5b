#pragma once
// The receivers behind Stats. One process-wide sink takes what Stats fans out; tests install a
// recording sink with Stats::setSink and read exactly what each receiver was handed.
#include <string>

#include <nlohmann/json.hpp>

class StatsSink {
 public:
  virtual ~StatsSink() = default;

  // The platform analytics SDK on the Java side. `params` is null for the parameterless call;
  // otherwise it points at the parameters (which may themselves be the JSON null value).
  virtual void platformEvent(const std::string& name, const nlohmann::json* params) = 0;
  virtual void platformUserProperty(const std::string& name, const std::string& value) = 0;

  // The own event service, which decides by itself which events it keeps.
  virtual void ownServiceEvent(const std::string& name, const nlohmann::json* params) = 0;
  virtual void ownServiceAppLaunch() = 0;
  virtual void ownServiceEnterBackground() = 0;
  virtual void ownServiceEnterForeground() = 0;

  // The attribution service; its events never carry parameters.
  virtual void attributionEvent(const std::string& token) = 0;
};

// The own event service as the production receivers reach it. The service sits above the
// bridge (it posts through the framework's HTTP utility), so the game installs it with
// Stats::setOwnEventService at launch; until then the production receivers drop its share.
class OwnEventService {
 public:
  virtual ~OwnEventService() = default;
  // `params` as for StatsSink::ownServiceEvent.
  virtual void onEvent(const std::string& name, const nlohmann::json* params) = 0;
  virtual void onAppLaunch() = 0;
  virtual void onAppEnterBackground() = 0;
  virtual void onAppEnterForeground() = 0;
};
