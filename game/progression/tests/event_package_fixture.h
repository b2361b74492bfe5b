#pragma once
// A ready mini-event package written straight into the event index, as a finished download
// leaves it; the shared asset manager reads it on first use, so tests write it before that.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"
#include "framework/services/events/event_assets.h"

namespace event_fixture {

// A stage paying `coins` coins.
inline nlohmann::json stage(int n, int target, int coins, int type = 0) {
  return {{"stage", n}, {"target_count", target}, {"reward_type", type}, {"reward", {{{"type", 0}, {"count", coins}}}}};
}

// An event running from 2023 to 2030 (the harness's wall clock starts in late 2023).
inline nlohmann::json config(nlohmann::json stages,
                             nlohmann::json ranges = nlohmann::json::array({{{"begin", 0}, {"end", 2}}})) {
  return {{"start", "2023-01-01 00:00"}, {"end", "2030-01-01 00:00"}, {"reward_configs", std::move(stages)},
          {"world_ranges", std::move(ranges)}};
}

// Writes the package folder with its configuration (raw text) and returns a ready record for it.
inline engine::RefPtr<zorva::EventAsset> package(int id, const std::string& text) {
  engine::RefPtr<zorva::EventAsset> a(new zorva::EventAsset());
  a->release();
  a->id = id;
  a->st = zorva::EventAsset::kReady;
  std::filesystem::create_directories(a->getPath(""));
  std::ofstream(a->getPath("config.json")) << text;
  return a;
}

// Puts one ready package in the index.
inline void readyPackage(int id, const nlohmann::json& cfg) {
  package(id, cfg.dump());
  const nlohmann::json list =
      nlohmann::json::array({{{"id", id}, {"name", ""}, {"resource", "https://packages.example/p"}, {"st", 3}}});
  std::filesystem::create_directories(zorva::EventAssetManager::cacheFolder());
  const std::vector<uint8_t> bytes = nlohmann::json::to_msgpack(nlohmann::json{{"assets", list}});
  std::ofstream(zorva::EventAssetManager::cacheFolder() + "/assets.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace event_fixture
