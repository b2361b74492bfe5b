#include "platform/kd_stats.h"

#include <cstring>
#include <exception>
#include <utility>

#include "engine/base/clock.h"
#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/base/random.h"
#include "engine/concurrency/task_pool.h"
#include "engine/platform/file_system.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/net/session.h"
#include "platform/mellix/mellix.h"

using nlohmann::json;

const char* getKaldorKey(const char* name) {
  if (!name) return nullptr;
  if (std::strncmp(name, "Game", 4) == 0) return name;
  if (std::strncmp(name, "Notification", 12) == 0) return name;
  return nullptr;
}

namespace zorva {

namespace {

constexpr const char* kUuidAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int64_t kReportInterval = 300;  // seconds
constexpr size_t kBatchSize = 5;
constexpr double kMinSessionSeconds = 5.0;

// Null, an empty object and an empty array hold nothing.
bool isEmptyDocument(const json& doc) { return doc.empty(); }

int32_t asInt32(int64_t seconds) { return static_cast<int32_t>(seconds); }

// The real-time names; replaced on the GL thread, handed to tasks as an immutable copy.
std::shared_ptr<const std::vector<std::string>>& realTimeNames() {
  static std::shared_ptr<const std::vector<std::string>> names = std::make_shared<const std::vector<std::string>>();
  return names;
}

std::shared_ptr<KDStatsImpl>& instance() {
  static std::shared_ptr<KDStatsImpl> impl;
  return impl;
}

KDStatsImpl& ensureInstance() {
  if (!instance()) instance() = KDStatsImpl::create();
  return *instance();
}

}  // namespace

std::string genUuid(std::mt19937& generator) {
  std::string id(16, '0');
  for (char& c : id) c = kUuidAlphabet[generator() % 62];
  return id;
}

bool readStatsDocument(const uint8_t* bytes, size_t size, json& out) {
  json doc;
  if (!decodeMsgPack(bytes, size, doc) || !doc.is_object()) return false;
  const auto events = doc.find("events");
  if (events != doc.end() && !events->is_array()) return false;
  const auto uuid = doc.find("uuid");
  if (uuid != doc.end() && !uuid->is_string()) return false;
  out = std::move(doc);
  return true;
}

// ---- worker side: only tasks of the first queue touch a Store, one at a time.

struct KDStatsImpl::Store {
  json queue;
  json batch;
  std::mt19937 generator;
  std::string clientVersion;
  std::string folder;  // the writable folder, with its trailing '/'

  std::string path(const char* name) const { return folder + name; }

  void load(const char* name, json& doc, const char* failure) {
    engine::FileSystem* files = engine::FileSystem::getInstance();
    const std::string file = path(name);
    if (!files->fileExists(file)) return;
    const engine::Data data = files->readData(file);
    json read;
    if (readStatsDocument(data.bytes(), data.size(), read)) {
      doc = std::move(read);
      return;
    }
    files->removeFile(file);
    doc = json();
    engine::log("%s", failure);
  }

  void loadCached() {
    load(kStatsReportFile, batch, "failed to parse stats reporting");
    load(kStatsCacheFile, queue, "failed to parse stats cache");
  }

  void saveToCache() {
    if (isEmptyDocument(queue)) return;
    std::vector<uint8_t> bytes;
    try {
      bytes = json::to_msgpack(queue);
    } catch (const std::exception&) {
      engine::log("[Stats] the event queue cannot be encoded; kept in memory");
      return;
    }
    // The in-memory queue stays authoritative when the file cannot be written.
    if (!engine::FileSystem::getInstance()->writeData(engine::Data(std::move(bytes)), path(kStatsCacheFile)))
      engine::log("[Stats] cannot write %s", kStatsCacheFile);
  }

  void clearCache() {
    engine::FileSystem* files = engine::FileSystem::getInstance();
    if (files->fileExists(path(kStatsReportFile))) files->removeFile(path(kStatsReportFile));
  }

  bool batchInFlight() const { return !isEmptyDocument(batch); }

  bool shouldReportNow(const Snapshot& s) const {
    if (!s.hasToken) return false;
    if (batchInFlight()) return true;
    if (!queue.is_object()) return false;
    const auto events = queue.find("events");
    if (events == queue.end() || !events->is_array() || events->empty()) return false;
    const json& last = events->back();
    if (!last.is_object()) return false;
    const auto type = last.find("eventType");
    const std::string name = type != last.end() && type->is_string() ? type->get<std::string>() : std::string();
    if (s.realTimeNames)
      for (const auto& n : *s.realTimeNames)
        if (n == name) return true;
    if (s.background) return false;
    if (static_cast<double>(s.now - s.lastReportTime) > static_cast<double>(kReportInterval)) return true;
    return events->size() >= kBatchSize;
  }

  // The batch to send when a report is due; the queue becomes the batch when none is in flight.
  bool takeDueBatch(const Snapshot& s, json& out) {
    if (!shouldReportNow(s)) return false;
    if (!batchInFlight()) {
      batch = std::move(queue);
      queue = json::object();
      engine::FileSystem* files = engine::FileSystem::getInstance();
      if (!files->rename(folder, kStatsCacheFile, kStatsReportFile)) {
        // The queue file was never written (or is gone): the batch goes to disk from memory.
        std::vector<uint8_t> bytes;
        try {
          bytes = json::to_msgpack(batch);
        } catch (const std::exception&) {
        }
        if (bytes.empty() || !files->writeData(engine::Data(std::move(bytes)), path(kStatsReportFile)))
          engine::log("[Stats] cannot write %s", kStatsReportFile);
      }
    }
    out = batch;
    return true;
  }

  // Returns whether the record was queued.
  bool queueRecord(json record, const Snapshot& s) {
    if (queue.is_object()) {
      const auto events = queue.find("events");
      if (events != queue.end() && events->size() >= kMaxQueuedEvents) {
        engine::log("too many events to report, ignore");
        return false;
      }
    }
    if (!queue.is_object()) queue = json::object();
    if (!queue.contains("uuid")) queue["uuid"] = genUuid(generator);
    record["cliVer"] = clientVersion;
    record["createdAt"] = asInt32(s.now);
    json& events = queue["events"];
    if (!events.is_array()) events = json::array();
    events.push_back(std::move(record));
    saveToCache();
    return true;
  }
};

// ---- GL side

std::shared_ptr<KDStatsImpl> KDStatsImpl::create() {
  std::shared_ptr<KDStatsImpl> impl(new KDStatsImpl());
  impl->launch();
  return impl;
}

KDStatsImpl::KDStatsImpl() : store_(std::make_shared<Store>()) {
  foregroundStart_ = engine::clock::steadyNanos();
  store_->clientVersion = mellix::getVersion();
  store_->folder = engine::FileSystem::getInstance()->writableFolder();
  // Seeded once from the engine's source (itself seeded from the system at start-up), so two
  // queues made within one second still get different ids.
  std::seed_seq seed{engine::random::engine()(), engine::random::engine()(), engine::random::engine()()};
  store_->generator.seed(seed);
}

KDStatsImpl::~KDStatsImpl() = default;

KDStatsImpl::Snapshot KDStatsImpl::snapshot() const {
  Snapshot s;
  s.now = engine::clock::wallSeconds();
  s.lastReportTime = lastReportTime_;
  s.acceptedBatches = acceptedBatches_;
  s.hasToken = !zorva::sessionToken().empty();
  s.background = background_;
  s.realTimeNames = realTimeNames();
  return s;
}

void KDStatsImpl::performInOffThread(std::function<void(Store&)> task) {
  engine::TaskPool::getInstance()->enqueue(engine::TaskPool::Queue::Io,
                                           [store = store_, task = std::move(task)] { task(*store); });
}

void KDStatsImpl::reportToServerIfNeed(Store& store, const Snapshot& s, const std::weak_ptr<KDStatsImpl>& owner) {
  json batch;
  if (!store.takeDueBatch(s, batch)) return;
  engine::MainThreadQueue::shared().post([owner, batch = std::move(batch), accepted = s.acceptedBatches]() mutable {
    if (auto self = owner.lock()) self->sendBatch(std::move(batch), accepted);
  });
}

void KDStatsImpl::launch() {
  const Snapshot s = snapshot();
  std::weak_ptr<KDStatsImpl> owner = weak_from_this();
  performInOffThread([s, owner](Store& store) {
    store.loadCached();
    reportToServerIfNeed(store, s, owner);
  });
}

void KDStatsImpl::addEvent(json record) {
  const Snapshot s = snapshot();
  std::weak_ptr<KDStatsImpl> owner = weak_from_this();
  performInOffThread([record = std::move(record), s, owner](Store& store) mutable {
    if (store.queueRecord(std::move(record), s)) reportToServerIfNeed(store, s, owner);
  });
}

void KDStatsImpl::sendBatch(json batch, uint64_t acceptedAtSnapshot) {
  // One send at a time; a batch handed over before the last acceptance may be the accepted one.
  if (sending_ || acceptedAtSnapshot != acceptedBatches_) return;
  if (zorva::sessionToken().empty()) return;
  batch["clientTimestamp"] = asInt32(engine::clock::wallSeconds());
  sending_ = true;
  std::weak_ptr<KDStatsImpl> owner = weak_from_this();
  NetworkUtils::POST("event", batch, [owner](bool ok, const std::string&) {
    if (auto self = owner.lock()) self->onSendReply(ok);
  });
}

void KDStatsImpl::onSendReply(bool ok) {
  sending_ = false;
  // A failed send keeps the batch; it goes again at the next check.
  if (!ok) return;
  ++acceptedBatches_;
  performInOffThread([](Store& store) {
    store.clearCache();
    store.batch = json();
  });
  lastReportTime_ = engine::clock::wallSeconds();
}

void KDStatsImpl::onAppEnterBackground() {
  background_ = true;
  const double elapsed = static_cast<double>(engine::clock::steadyNanos() - foregroundStart_) / 1e9;
  if (elapsed < kMinSessionSeconds) return;
  addEvent({{"eventType", "end_session"}, {"params", {{"duration", static_cast<int64_t>(elapsed)}}}});
}

void KDStatsImpl::onAppEnterForeground() {
  foregroundStart_ = engine::clock::steadyNanos();
  background_ = false;
  const Snapshot s = snapshot();
  std::weak_ptr<KDStatsImpl> owner = weak_from_this();
  performInOffThread([s, owner](Store& store) { reportToServerIfNeed(store, s, owner); });
}

// ---- facade

void KDStats::onAppLaunch() { ensureInstance(); }

void KDStats::onEvent(const std::string& name) {
  if (!getKaldorKey(name.c_str())) return;
  ensureInstance().addEvent({{"eventType", name}});
}

void KDStats::onEvent(const std::string& name, const json& params) {
  if (!getKaldorKey(name.c_str())) return;
  json record = json::object();
  record["eventType"] = name;
  record["params"] = params;
  ensureInstance().addEvent(std::move(record));
}

void KDStats::onEvent(const std::string& name, const std::string& paramText) {
  if (!getKaldorKey(name.c_str())) return;
  json params;
  if (!decodeJson(paramText, params)) {
    engine::log("[Stats] parameters of %s are not JSON; event dropped", name.c_str());
    return;
  }
  onEvent(name, params);
}

void KDStats::onAppEnterBackground() { ensureInstance().onAppEnterBackground(); }

void KDStats::onAppEnterForeground() { ensureInstance().onAppEnterForeground(); }

void KDStats::setRealTimeEvents(const std::vector<std::string>& names) {
  realTimeNames() = std::make_shared<const std::vector<std::string>>(names);
}

void KDStats::destroyInstance() { instance().reset(); }

}  // namespace zorva
