#pragma once
// Downloadable event packages. The game's server lists its current events ("activity"); every
// enabled one names a zip package, which the manager downloads into the writable folder, unpacks
// into a folder of its own and records in a small index ("event_cache/assets.json", MessagePack
// despite its name), so a package survives restarts and is fetched once. A package the server
// disables, or moves to another address, is deleted.
//
// The manager knows nothing of what an event does. GL thread only, except the unpacking: a job
// on the task pool's file queue that only reads the zip and writes the package folder; its
// outcome (the state, analytics and the index write) is applied back on the GL thread.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"

namespace engine::net {
class FileDownloader;
struct DownloadTask;
}  // namespace engine::net

namespace zorva {

class EventAsset : public engine::Ref {
 public:
  enum State : int { kListed = 0, kDownloading = 1, kFailed = 2, kReady = 3, kRemoved = 4 };

  int id = 0;
  std::string name;      // as the server gives it; kept and written back only
  std::string resource;  // the package's address; a finished download finds its record by it
  int st = kListed;

  ~EventAsset() override = default;
  // The package folder when name is empty, else the folder, "/" and name.
  virtual std::string getPath(const std::string& name) const;
};

// Records in the index and in the activity reply. Reading takes each key only when present and
// of the right kind ("id" from a number or boolean, "name" and "resource" from strings, "st" from
// a number); writing writes all four.
void from_json(const nlohmann::json& j, EventAsset& asset);
void to_json(nlohmann::json& j, const EventAsset& asset);
void from_json(const nlohmann::json& j, engine::RefVector<EventAsset>& list);
void to_json(nlohmann::json& j, const engine::RefVector<EventAsset>& list);

// One element of the "activity" reply: an enabled event with its record, or the id of an event
// the server no longer runs.
struct ActivityEntry {
  bool enabled = false;
  int id = 0;
  engine::RefPtr<EventAsset> asset;  // enabled entries only
};

// Reads an "activity" reply body; false (with a log line) when it is not JSON or has no list of
// activities. Elements that are not objects count as disabled events of id 0.
bool parseActivities(const std::string& body, std::vector<ActivityEntry>& out);

class EventAssetManager {
 public:
  // The process-wide manager, made on first use and never freed.
  static EventAssetManager* shared();
  // Tests make their own over the writable folder of the moment.
  EventAssetManager();
  ~EventAssetManager();
  EventAssetManager(const EventAssetManager&) = delete;
  EventAssetManager& operator=(const EventAssetManager&) = delete;

  // Asks the server for its events and brings the list in line; once per start.
  void checkUpdate();
  // Applies one "activity" reply body; what checkUpdate does with a successful reply.
  void applyActivityReply(const std::string& body);

  EventAsset* getFirstAsset() const;
  std::vector<EventAsset*> getAssets() const;
  EventAsset* findAsset(const std::function<bool(EventAsset*)>& predicate) const;
  EventAsset* findAssetById(int id) const;
  EventAsset* findAssetByUrl(const std::string& url) const;
  const engine::RefVector<EventAsset>& list() const { return assets_; }

  void addAsset(EventAsset* incoming);
  void downloadAsset(EventAsset* asset);
  void removeAsset(EventAsset* asset);

  std::string getZipStoragePath(const EventAsset* asset) const;
  std::string getUnzipStoragePath(const EventAsset* asset) const;
  // Unpacks the package's zip into its folder on the calling thread (the download handler runs
  // it on the task pool). Safe on a worker.
  bool decompressAsset(const EventAsset* asset) const;

  void saveLocalAssets() const;
  void loadLocalAssets();

  void onFileTaskSuccess(const engine::net::DownloadTask& task);
  void onFileTaskFailure(const engine::net::DownloadTask& task, const std::string& error);

  void moveToPermanentStorage(EventAsset* asset, const std::string& name);
  void createCacheDir();
  void createPermanentDir();

  static std::string cacheFolder();
  static std::string permanentFolder();

  // The activity reply a request may bring; a longer one is refused.
  static constexpr size_t kMaxActivityReplyBytes = 256 * 1024;

 private:
  EventAsset* findDownload(const engine::net::DownloadTask& task) const;
  void finishUnpack(int id, const std::string& resource, bool ok, const std::string& why);

  engine::RefVector<EventAsset> assets_;
  std::unordered_map<int, int64_t> startTimes_;
  std::unique_ptr<engine::net::FileDownloader> downloader_;
  // Jobs on the task pool hold this weakly: a manager that is gone gets no outcome.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zorva
