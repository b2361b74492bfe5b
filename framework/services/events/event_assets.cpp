#include "framework/services/events/event_assets.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/concurrency/task_pool.h"
#include "engine/net/file_downloader.h"
#include "engine/platform/file_system.h"
#include "framework/services/config/deployment.h"
#include "framework/services/events/package_unpack.h"
#include "framework/services/net/download_address.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "framework/services/util/relative_path.h"
#include "framework/services/util/strings.h"
#include "platform/stats.h"

namespace zorva {

using json = nlohmann::json;

namespace {

// "id" and "enable" come as numbers or booleans.
int numberOrFlag(const json& value, int def) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return asInt(value, def);
}

engine::FileSystem* files() { return engine::FileSystem::getInstance(); }

UnpackLimits packageLimits() {
  UnpackLimits limits;
  limits.maxEntries = static_cast<size_t>(std::max(0, deployment().maxEventPackageEntries));
  limits.maxTotalBytes = static_cast<uint64_t>(std::max(0, deployment().maxEventPackageBytes));
  return limits;
}

}  // namespace

std::string EventAsset::getPath(const std::string& file) const {
  const std::string folder = EventAssetManager::cacheFolder() + "/" + std::to_string(id);
  return file.empty() ? folder : folder + "/" + file;
}

void from_json(const json& j, EventAsset& asset) {
  if (!j.is_object()) return;
  if (const json* v = findMember(j, "id"); v && (v->is_number() || v->is_boolean())) asset.id = numberOrFlag(*v, asset.id);
  if (const json* v = findMember(j, "name"); v && v->is_string()) asset.name = v->get<std::string>();
  if (const json* v = findMember(j, "resource"); v && v->is_string()) asset.resource = v->get<std::string>();
  if (const json* v = findMember(j, "st"); v && v->is_number()) {
    const int st = asInt(*v, EventAsset::kFailed);
    // A state this build does not know is treated as a failed download, which is retried.
    asset.st = st >= EventAsset::kListed && st <= EventAsset::kRemoved ? st : EventAsset::kFailed;
  }
}

void to_json(json& j, const EventAsset& asset) {
  j = json{{"id", asset.id}, {"name", asset.name}, {"resource", asset.resource}, {"st", asset.st}};
}

void from_json(const json& j, engine::RefVector<EventAsset>& list) {
  if (!j.is_array()) return;
  for (const json& element : j) {
    auto* asset = new EventAsset();
    from_json(element, *asset);
    list.pushBack(asset);
    asset->release();
  }
}

void to_json(json& j, const engine::RefVector<EventAsset>& list) {
  j = json::array();
  for (const EventAsset* asset : list) {
    json one;
    to_json(one, *asset);
    j.push_back(std::move(one));
  }
}

EventAssetManager* EventAssetManager::shared() {
  static EventAssetManager* manager = new EventAssetManager();
  return manager;
}

EventAssetManager::EventAssetManager() {
  createCacheDir();
  createPermanentDir();
  loadLocalAssets();
  for (EventAsset* asset : assets_)
    if (asset->st == EventAsset::kDownloading) asset->st = EventAsset::kFailed;
}

EventAssetManager::~EventAssetManager() = default;

std::string EventAssetManager::cacheFolder() { return files()->writableFolder() + "event_cache"; }
std::string EventAssetManager::permanentFolder() { return files()->writableFolder() + "event_permanent"; }

void EventAssetManager::createCacheDir() {
  if (!files()->directoryExists(cacheFolder())) files()->makeDirectory(cacheFolder());
}

void EventAssetManager::createPermanentDir() {
  const std::string folder = permanentFolder();
  if (!files()->directoryExists(folder)) files()->makeDirectory(folder);
  const std::vector<std::string> paths = files()->getSearchPaths();
  if (std::find(paths.begin(), paths.end(), folder + "/") == paths.end()) files()->addSearchPath(folder);
}

void EventAssetManager::checkUpdate() {
  NetworkUtils::GET("activity", kMaxActivityReplyBytes, [alive = std::weak_ptr<int>(alive_), this](bool ok, const std::string& body) {
    if (!alive.lock()) return;
    if (!ok) {
      engine::log("[EventAssets] the event list could not be fetched");
      return;
    }
    applyActivityReply(body);
  });
}

bool parseActivities(const std::string& body, std::vector<ActivityEntry>& out) {
  const json doc = parseJson(body);
  const json* activities = findMember(doc, "activities");
  if (!activities) {
    engine::log("[EventAssets] the event list has no activities");
    return false;
  }
  if (!activities->is_array()) {
    engine::log("[EventAssets] the event list's activities are not a list");
    return false;
  }
  for (const json& element : *activities) {
    ActivityEntry entry;
    const json* enable = findMember(element, "enable");
    entry.enabled = enable && numberOrFlag(*enable, 0) != 0;
    if (entry.enabled) {
      entry.asset = new EventAsset();
      entry.asset->release();
      from_json(element, *entry.asset);
      entry.id = entry.asset->id;
    } else {
      const json* id = findMember(element, "id");
      entry.id = id ? numberOrFlag(*id, 0) : 0;
    }
    out.push_back(std::move(entry));
  }
  return true;
}

void EventAssetManager::applyActivityReply(const std::string& body) {
  std::vector<ActivityEntry> entries;
  if (!parseActivities(body, entries)) return;
  for (ActivityEntry& entry : entries) {
    if (!entry.enabled) {
      if (EventAsset* held = findAssetById(entry.id)) removeAsset(held);
    } else if (!isAllowedDownloadAddress(entry.asset->resource)) {
      engine::log("[EventAssets] event %d: its package address is not https; skipped", entry.id);
    } else {
      addAsset(entry.asset.get());
    }
  }
}

EventAsset* EventAssetManager::getFirstAsset() const {
  return findAsset([](EventAsset* a) { return a->st == EventAsset::kReady; });
}

std::vector<EventAsset*> EventAssetManager::getAssets() const {
  std::vector<EventAsset*> ready;
  for (EventAsset* a : assets_)
    if (a->st == EventAsset::kReady) ready.push_back(a);
  return ready;
}

EventAsset* EventAssetManager::findAsset(const std::function<bool(EventAsset*)>& predicate) const {
  for (EventAsset* a : assets_)
    if (predicate(a)) return a;
  return nullptr;
}

EventAsset* EventAssetManager::findAssetById(int id) const {
  return findAsset([id](EventAsset* a) { return a->id == id; });
}

EventAsset* EventAssetManager::findAssetByUrl(const std::string& url) const {
  return findAsset([&url](EventAsset* a) { return a->resource == url; });
}

void EventAssetManager::addAsset(EventAsset* incoming) {
  EventAsset* stored = findAssetById(incoming->id);
  if (!stored) {
    assets_.pushBack(incoming);
    downloadAsset(incoming);
    return;
  }
  if (stored->resource != incoming->resource) {
    removeAsset(stored);
    assets_.pushBack(incoming);
    downloadAsset(incoming);
    return;
  }
  if (stored->st == EventAsset::kListed || stored->st == EventAsset::kFailed) downloadAsset(stored);
}

void EventAssetManager::downloadAsset(EventAsset* asset) {
  startTimes_[asset->id] = engine::clock::wallSeconds();
  Stats::onEvent("EVT_download_start", json{{"evt_id", asset->id}});
  if (!downloader_) {
    engine::net::DownloaderHints hints;
    // A package larger than it may be once unpacked is refused while it downloads.
    hints.maxFileBytes = std::max<int64_t>(1, deployment().maxEventPackageBytes);
    downloader_ = std::make_unique<engine::net::FileDownloader>(hints);
    downloader_->onFileTaskSuccess = [this](const engine::net::DownloadTask& task) { onFileTaskSuccess(task); };
    downloader_->onTaskError = [this](const engine::net::DownloadTask& task, int, int, const std::string& error) {
      onFileTaskFailure(task, error);
    };
  }
  asset->st = EventAsset::kDownloading;
  downloader_->download(asset->resource, getZipStoragePath(asset), "");
}

void EventAssetManager::removeAsset(EventAsset* asset) {
  engine::RefPtr<EventAsset> hold(asset);
  asset->st = EventAsset::kRemoved;
  const std::string folder = getUnzipStoragePath(asset);
  if (files()->directoryExists(folder)) files()->removeDirectory(folder);
  const std::string zip = getZipStoragePath(asset);
  if (files()->fileExists(zip)) files()->removeFile(zip);
  assets_.eraseObject(asset);
  saveLocalAssets();
}

std::string EventAssetManager::getZipStoragePath(const EventAsset* asset) const {
  return cacheFolder() + "/" + std::to_string(asset->id) + ".zip";
}

std::string EventAssetManager::getUnzipStoragePath(const EventAsset* asset) const {
  return cacheFolder() + "/" + std::to_string(asset->id);
}

bool EventAssetManager::decompressAsset(const EventAsset* asset) const {
  std::string why;
  if (unpackPackage(getZipStoragePath(asset), getUnzipStoragePath(asset), packageLimits(), why)) return true;
  engine::log("[EventAssets] event %d: the package cannot be unpacked: %s", asset->id, why.c_str());
  return false;
}

EventAsset* EventAssetManager::findDownload(const engine::net::DownloadTask& task) const {
  // By the file as well as the address: two events may name one package address, and each
  // download must reach its own record.
  return findAsset([&](EventAsset* a) {
    return a->st == EventAsset::kDownloading && a->resource == task.requestURL && getZipStoragePath(a) == task.storagePath;
  });
}

void EventAssetManager::onFileTaskSuccess(const engine::net::DownloadTask& task) {
  EventAsset* asset = findDownload(task);
  if (!asset) return;
  struct Outcome {
    bool ok = false;
    std::string why;
  };
  auto outcome = std::make_shared<Outcome>();
  const std::string zip = getZipStoragePath(asset), folder = getUnzipStoragePath(asset);
  const UnpackLimits limits = packageLimits();
  const int id = asset->id;
  const std::string resource = asset->resource;
  // The worker reads only what was copied here and writes only the package's own files.
  engine::TaskPool::getInstance()->enqueue(
      engine::TaskPool::Queue::Io,
      [outcome, zip, folder, limits] {
        outcome->ok = unpackPackage(zip, folder, limits, outcome->why);
        if (outcome->ok) engine::FileSystem::getInstance()->removeFile(zip);
      },
      [outcome, id, resource, alive = std::weak_ptr<int>(alive_), this] {
        if (alive.lock()) finishUnpack(id, resource, outcome->ok, outcome->why);
      });
}

void EventAssetManager::finishUnpack(int id, const std::string& resource, bool ok, const std::string& why) {
  EventAsset* asset = findAsset([&](EventAsset* a) { return a->id == id && a->resource == resource; });
  // Removed or replaced while it unpacked: its files were deleted with the record.
  if (!asset || asset->st != EventAsset::kDownloading) return;
  if (ok) {
    asset->st = EventAsset::kReady;
    const auto started = startTimes_.find(id);
    const int64_t duration = started == startTimes_.end() ? 0 : engine::clock::wallSeconds() - started->second;
    Stats::onEvent("EVT_download_success", json{{"evt_id", id}, {"duration", static_cast<int>(duration)}});
  } else {
    engine::log("[EventAssets] event %d: the package cannot be unpacked: %s", id, why.c_str());
    Stats::onEvent("EVT_decompress_fail", json{{"evt_id", id}});
    asset->st = EventAsset::kFailed;
  }
  saveLocalAssets();
}

void EventAssetManager::onFileTaskFailure(const engine::net::DownloadTask& task, const std::string& error) {
  EventAsset* asset = findDownload(task);
  if (!asset) return;
  engine::log("[EventAssets] event %d: the package download failed: %s", asset->id, error.c_str());
  Stats::onEvent("EVT_download_fail", json{{"evt_id", asset->id}, {"err", error}});
  asset->st = EventAsset::kFailed;
  saveLocalAssets();
}

void EventAssetManager::saveLocalAssets() const {
  json list;
  to_json(list, assets_);
  const std::vector<uint8_t> bytes = json::to_msgpack(json{{"assets", std::move(list)}});
  files()->writeData(engine::Data(bytes), cacheFolder() + "/assets.json");
}

void EventAssetManager::loadLocalAssets() {
  const std::string path = cacheFolder() + "/assets.json";
  const engine::Data data = files()->readData(path);
  if (data.isNull()) return;
  json doc;
  if (!decodeMsgPack(data.bytes(), data.size(), doc)) {
    engine::log("[EventAssets] the package index cannot be read; set aside, starting empty");
    files()->setAside(path);
    return;
  }
  if (const json* list = findMember(doc, "assets")) from_json(*list, assets_);
}

void EventAssetManager::moveToPermanentStorage(EventAsset* asset, const std::string& file) {
  // The name comes from a package, so it must stay inside both folders.
  if (!isSafeRelativePath(file)) return;
  const std::string target = permanentFolder() + "/" + file;
  if (files()->makeDirectory(basename(target))) files()->rename(asset->getPath(file), target);
}

}  // namespace zorva
