#pragma once
// The desktop hosts and the tests run the game against an API address of this machine: the
// shipped deployment file is overlaid with a copy whose API address is the given one (game-sim
// and the benchmarks take a closed port, so each request fails at once, as without a
// connection; tests take their loopback server). Call after the search paths are set and before
// the game launches. With `loopbackPackages`, the deployment also lets downloads use plain http
// to this machine (a loopback package server).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/file_system.h"

inline constexpr const char* kClosedApiPort = "http://127.0.0.1:9/api/";

inline void pointApiAt(const std::string& baseUrl, bool loopbackPackages = false) {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  nlohmann::json deployment = nlohmann::json::parse(files->readText("config/deployment.json"), nullptr, false);
  if (!deployment.is_object()) return;
  deployment["api_base_url"] = baseUrl;
  if (loopbackPackages) deployment["allow_loopback_http"] = true;
  const std::string text = deployment.dump();
  files->addVirtualFile("config/deployment.json",
                        engine::Data(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
