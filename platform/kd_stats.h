#pragma once
// The own event service. Besides the platform analytics, the events whose names begin with
// "Game" or "Notification" go to the game's own API. They are kept in a queue that survives
// restarts ("stats.dat" in the writable folder); when a report is due the queue becomes a batch,
// kept in "statsRep.dat" until the server has accepted it, and posted to "event". Each
// foreground period of at least five seconds adds an "end_session" event with its length.
//
// Threads: the facade is called on the GL thread. The queue, the batch and both files live on
// the task pool's first queue (one worker, tasks strictly in order); each task takes a snapshot
// of what it needs from the GL thread (the clock, whether an account token exists, the
// background flag, the last report time), so no GL-thread state is read on the worker. A batch
// that is due is handed back to the GL thread, which reads the token and header values there and
// starts the POST; only one send is outstanding at a time.
//
// Files are the MessagePack encoding of the queue document {"events": [...], "uuid": "..."};
// "stats.dat" is written whole through a temporary file and a rename, and becomes
// "statsRep.dat" by a rename. A file that does not read as such a document is removed with a
// log line. Nothing here logs an event's contents or a server reply.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The filter of the own event service: the name itself when it begins with "Game" or with
// "Notification" (byte-exact, case-sensitive), else null.
const char* getKaldorKey(const char* name);

namespace zorva {

constexpr const char* kStatsCacheFile = "stats.dat";
constexpr const char* kStatsReportFile = "statsRep.dat";
// The queue keeps at most this many records; later ones are dropped.
constexpr size_t kMaxQueuedEvents = 101;

// A queue id: 16 characters of [0-9A-Za-z] drawn from the generator.
std::string genUuid(std::mt19937& generator);

// Reads a queue or batch file: strict MessagePack, one object whose "events" (when present) is an
// array and whose "uuid" (when present) is text. False for anything else.
bool readStatsDocument(const uint8_t* bytes, size_t size, nlohmann::json& out);

class KDStatsImpl : public std::enable_shared_from_this<KDStatsImpl> {
 public:
  // Reads the client version and enqueues the launch task (load both files, then report if due).
  // Made through create(), since its tasks and replies hold it weakly.
  static std::shared_ptr<KDStatsImpl> create();
  ~KDStatsImpl();

  // Queues the record ({"eventType", optional "params"}); the name filter is the caller's.
  void addEvent(nlohmann::json record);
  void onAppEnterBackground();
  void onAppEnterForeground();

 private:
  struct Store;
  struct Snapshot {
    int64_t now = 0;
    int64_t lastReportTime = 0;
    uint64_t acceptedBatches = 0;
    bool hasToken = false;
    bool background = false;
    std::shared_ptr<const std::vector<std::string>> realTimeNames;
  };

  KDStatsImpl();
  void launch();
  Snapshot snapshot() const;
  // Enqueues the task on the first queue of the engine's task pool.
  void performInOffThread(std::function<void(Store&)> task);
  // Worker: when a report is due, hands the batch to the GL thread.
  static void reportToServerIfNeed(Store& store, const Snapshot& s, const std::weak_ptr<KDStatsImpl>& owner);
  // GL thread: a batch the worker found due.
  void sendBatch(nlohmann::json batch, uint64_t acceptedAtSnapshot);
  void onSendReply(bool ok);

  std::shared_ptr<Store> store_;
  bool background_ = false;
  int64_t lastReportTime_ = 0;
  int64_t foregroundStart_ = 0;  // steady clock, nanoseconds
  bool sending_ = false;
  uint64_t acceptedBatches_ = 0;
};

class KDStats {
 public:
  static void onAppLaunch();
  static void onEvent(const std::string& name);
  static void onEvent(const std::string& name, const nlohmann::json& params);
  // The parameters as JSON text (from the Java side); text that is not strict JSON drops the
  // event with a log line.
  static void onEvent(const std::string& name, const std::string& paramText);
  static void onEvent(const std::string& name, const char* paramText) {
    onEvent(name, std::string(paramText ? paramText : ""));
  }
  static void onAppEnterBackground();
  static void onAppEnterForeground();
  // Names whose events make a report due at once.
  static void setRealTimeEvents(const std::vector<std::string>& names);

  // Drops the instance as the end of the process would (tasks already queued still run); the
  // next call makes a fresh one. For tests of what a restart keeps.
  static void destroyInstance();
};

}  // namespace zorva
