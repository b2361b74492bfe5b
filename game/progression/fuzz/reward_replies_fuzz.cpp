// What the reward sources read from outside: a redeem look-up reply, a bonus look-up reply and
// the check-in record file, as bytes of any kind. The first byte picks the reader; whatever the
// rest holds, a reader answers a refusal or a value within its limits and never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/checkin/daily_check_in_manager_base.h"
#include "game/progression/bonus_manager.h"
#include "game/progression/redeem_store.h"

namespace {

std::string& folder() {
  static std::string path;
  return path;
}

// The record file lives in a folder of its own, removed when the run ends.
bool setUp() {
  engine::logcap::setEcho(false);
  char pattern[] = "/tmp/reward_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  folder() = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
  });
  engine::FileSystem::getInstance()->setWritableFolder(folder() + "/");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      const RedeemStore::Reply r = RedeemStore::readReply(body);
      if (r.kind == RedeemStore::Reply::kReward && (r.count < 0 || r.count > RedeemStore::kMaxCount)) std::abort();
      break;
    }
    case 1: {
      bool valid = false;
      nlohmann::json rewards;
      if (BonusManager::readReply(body, valid, rewards)) (void)rewards.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      break;
    }
    default: {
      engine::FileSystem::getInstance()->writeData(engine::Data(data + 1, size - 1),
                                                   zorva::DailyCheckInManagerBase::getRecordFilePath());
      zorva::DailyCheckInManagerBase manager;
      const auto& record = manager.record();
      if (record.common.size() > 7 || record.vip.size() > 7 || record.giftbox.size() > 5) std::abort();
      (void)manager.getAvailableRewards();
      break;
    }
  }
  return 0;
}
