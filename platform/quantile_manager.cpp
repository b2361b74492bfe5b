#include "platform/quantile_manager.h"

#include <ctime>
#include <exception>

#include "engine/base/clock.h"
#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/concurrency/task_pool.h"
#include "engine/platform/file_system.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/dates.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"

using nlohmann::json;

namespace {

std::string quantileFile() { return engine::FileSystem::getInstance()->writableFolder() + QuantileManager::kFileName; }

}  // namespace

json toJson(const QuantileData& d) { return json{{"mean", d.mean}, {"n", d.n}}; }

void fromJson(const json& j, QuantileData& d) {
  const json* mean = zorva::findMember(j, "mean");
  if (mean && mean->is_number_integer()) d.mean = zorva::asInt(*mean, d.mean);
  const json* n = zorva::findMember(j, "n");
  if (n && n->is_number_integer()) d.n = zorva::asInt(*n, d.n);
}

QuantileManager* QuantileManager::shared() {
  static QuantileManager* manager = new QuantileManager();
  return manager;
}

QuantileManager::QuantileManager() { load(); }

bool QuantileManager::takeBuckets(const json& list) {
  if (!list.is_array()) return false;
  std::vector<QuantileData> taken;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    QuantileData d;
    fromJson(item, d);
    taken.push_back(d);
  }
  buckets_ = std::move(taken);
  return true;
}

void QuantileManager::load() {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  const std::string file = quantileFile();
  if (!files->fileExists(file)) return;
  const engine::Data data = files->readData(file);
  json doc;
  if (!zorva::decodeMsgPack(data.bytes(), data.size(), doc)) {
    engine::log("Invalid quantile file");
    return;
  }
  if (!doc.is_object()) return;
  if (const json* list = zorva::findMember(doc, "buckets")) takeBuckets(*list);
  time_ = zorva::readInt64(doc, "time", 0);
}

void QuantileManager::save() const {
  json list = json::array();
  for (const auto& d : buckets_) list.push_back(toJson(d));
  std::vector<uint8_t> bytes;
  try {
    bytes = json::to_msgpack(json{{"buckets", list}, {"time", time_}});
  } catch (const std::exception&) {
    return;
  }
  engine::TaskPool::getInstance()->enqueue(engine::TaskPool::Queue::Io,
                                           [file = quantileFile(), bytes = std::move(bytes)]() mutable {
                                             if (!engine::FileSystem::getInstance()->writeData(
                                                     engine::Data(std::move(bytes)), file))
                                               engine::log("[Quantile] cannot write %s", kFileName);
                                           });
}

void QuantileManager::setDefaultConfig(const json& config) {
  if (time_ <= 0 && buckets_.empty())
    if (const json* list = zorva::findMember(config, "buckets")) takeBuckets(*list);
  save();
}

bool QuantileManager::freqCtrl() const { return zorva::isSameLocalDay(time_, engine::clock::wallSeconds()); }

void QuantileManager::loadQuantile(const std::function<void(bool)>& callback) {
  if (freqCtrl()) {
    if (callback) callback(false);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  zorva::NetworkUtils::GET("user/quantile?type=total", [this, alive, callback](bool ok, const std::string& body) {
    if (alive.expired()) return;
    if (ok) {
      const json doc = zorva::parseJson(body);
      const json* result = zorva::findMember(doc, "result");
      const json* list = result ? zorva::findMember(*result, "buckets") : nullptr;
      if (list && takeBuckets(*list)) {
        time_ = engine::clock::wallSeconds();
        save();
      } else {
        // The histogram in hand stays; the next refresh asks again.
        engine::log("[Quantile] reply holds no bucket list; histogram kept");
        ok = false;
      }
    }
    if (callback) callback(ok);
  });
}

void QuantileManager::uploadScore(int score) {
  if (uploading_) return;
  uploading_ = true;
  std::weak_ptr<int> alive = alive_;
  zorva::NetworkUtils::POST("user/quantile", json{{"score", score}, {"type", "total"}},
                            [this, alive](bool, const std::string&) {
                              if (!alive.expired()) uploading_ = false;
                            });
}

float QuantileManager::getMyRank(int score) {
  if (buckets_.empty()) return -1.0f;
  return calculateRank(score);
}

float QuantileManager::calculateRank(int score) {
  int64_t total = 0;
  for (const auto& b : buckets_) total += b.n;
  if (total <= 0) {
    lastRank_ = -1.0f;
    return lastRank_;
  }
  size_t i = 0;
  int64_t below = 0;
  for (; i < buckets_.size(); ++i) {
    if (buckets_[i].mean > score) break;
    below += buckets_[i].n;
  }
  double f = 0;
  if (i == buckets_.size()) {
    // Above every bucket's mean: the top of the scale.
    f = static_cast<double>(total);
  } else if (i > 0) {
    const QuantileData& lo = buckets_[i - 1];
    const QuantileData& hi = buckets_[i];
    // hi.mean > score >= lo.mean, so the span is positive.
    const int64_t part = static_cast<int64_t>(hi.n) * (static_cast<int64_t>(score) - lo.mean);
    f = static_cast<double>(part) / static_cast<double>(static_cast<int64_t>(hi.mean) - lo.mean) +
        static_cast<double>(below);
  } else if (buckets_[0].mean > 0) {
    f = static_cast<double>(static_cast<int64_t>(score) * buckets_[0].n) / static_cast<double>(buckets_[0].mean);
  }
  float rank = static_cast<float>(f / static_cast<double>(total));
  if (rank > kMaxRank) rank = kMaxRank;
  lastRank_ = rank;
  return rank;
}
