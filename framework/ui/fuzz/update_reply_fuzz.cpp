// The update check's reply comes from the server: whatever its text, reading and verifying it
// never crashes, and an answer that passes has the shape the dialog relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/settings_store.h"
#include "framework/ui/update/update_checker.h"
#include "framework/services/util/documents.h"

namespace {

bool setUp() {
  engine::logcap::setEcho(false);
  // The store only holds the skipped id in memory here; it never writes.
  const auto dir = std::filesystem::temp_directory_path() / "update_reply_fuzz";
  engine::FileSystem::getInstance()->setWritableFolder(dir.string());
  engine::SettingsStore::getInstance()->setInt(zorva::kSkipUpdateKey, 7);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  const nlohmann::json response =
      zorva::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  static zorva::UpdateCheckerImpl checker;
  if (checker.verifyResponse(response)) {
    const nlohmann::json& result = response.at("result");
    if (!result.is_object()) std::abort();
    const nlohmann::json& buttons = result.at("buttons");
    if (!buttons.is_array() || buttons.empty() || buttons.size() > 3) std::abort();
    for (const nlohmann::json& b : buttons)
      if (!b.at("title").is_string() || !b.at("action").is_string()) std::abort();
    if (zorva::updateMessageId(result) == 7) std::abort();
  } else if (response.is_object() && response.contains("result")) {
    (void)zorva::updateMessageId(response["result"]);
  }
  engine::logcap::clear();
  return 0;
}
