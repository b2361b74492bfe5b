#include "framework/services/events/game_events.h"

#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/concurrency/task_pool.h"
#include "engine/platform/file_system.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"

namespace zorva {

using json = nlohmann::json;

namespace {

engine::FileSystem* files() { return engine::FileSystem::getInstance(); }

int numberOrFlag(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return asInt(value, 0);
}

}  // namespace

// ---- BaseGameEvent

BaseGameEvent::BaseGameEvent(EventAsset* asset) : asset_(asset) {
  if (asset_) asset_->retain();
  BaseGameEvent::loadConfigs();
}

BaseGameEvent::~BaseGameEvent() {
  if (asset_) asset_->release();
}

void BaseGameEvent::loadConfigs() { config_ = asset_ ? parseJsonFile(asset_->getPath("config.json")) : json(); }

int BaseGameEvent::getId() const { return asset_ ? asset_->id : 0; }

time_t BaseGameEvent::getTimeConfig(const std::string& key) const {
  const std::string text = readString(config_, key, "");
  if (text.empty()) return 0;
  std::tm tm{};
  std::istringstream in(text);
  in >> std::get_time(&tm, "%Y-%m-%d %H:%M");
  if (in.fail()) return 0;
  tm.tm_sec = 0;
  tm.tm_isdst = 0;
  const time_t t = std::mktime(&tm);
  return t == static_cast<time_t>(-1) ? 0 : t;
}

float BaseGameEvent::getTimeLeft() const {
  return static_cast<float>(static_cast<double>(getEndTime()) - static_cast<double>(engine::clock::wallSeconds()));
}

std::string BaseGameEvent::getString(const std::string& key) const { return readString(config_, key, ""); }

BaseGameEvent::State BaseGameEvent::getState() const {
  const int st = getStore()->getEventIntValue(this, "st");
  return st == kOngoing || st == kEnded ? static_cast<State>(st) : kNotStarted;
}

void BaseGameEvent::setState(State state) { getStore()->setEventValue(this, "st", state); }
int BaseGameEvent::getFinishCount() const { return getStore()->getEventIntValue(this, "fc"); }
void BaseGameEvent::setFinishCount(int count) { getStore()->setEventValue(this, "fc", count); }

// ---- BaseEventAchv

int BaseEventAchv::getEventId() const { return readInt(record_, EVENT_ID, 0); }
std::string BaseEventAchv::getEventName() const { return readString(record_, EVENT_NAME, ""); }
int64_t BaseEventAchv::getAchvTime() const { return readInt64(record_, ACHV_TIME, 0); }

// ---- BaseEventStore

BaseEventStore::BaseEventStore() { loadStates(); }

BaseEventStore::~BaseEventStore() {
  if (active_) active_->release();
}

std::string BaseEventStore::statesPath() { return files()->writableFolder() + "event_states"; }
std::string BaseEventStore::achvPath() { return files()->writableFolder() + "event_achv"; }

void BaseEventStore::loadStates() {
  if (!states_.is_null()) return;
  const engine::Data data = files()->readData(statesPath());
  if (data.isNull()) return;
  json doc;
  if (!decodeMsgPack(data.bytes(), data.size(), doc) || !(doc.is_object() || doc.is_null())) {
    engine::log("[EventStore] the event states cannot be read; set aside, starting empty");
    files()->setAside(statesPath());
    return;
  }
  states_ = std::move(doc);
}

BaseGameEvent* BaseEventStore::getActiveEvent() {
  if (active_ && active_->getAsset() && active_->getAsset()->st != EventAsset::kRemoved) return active_;
  if (active_) {
    active_->release();
    active_ = nullptr;
  }
  if (EventAsset* asset = EventAssetManager::shared()->getFirstAsset()) active_ = makeEvent(asset);
  return active_;
}

BaseEventAchv* BaseEventStore::makeAchv(const json&) { return nullptr; }

void BaseEventStore::removeEvent(BaseGameEvent* event) {
  if (!event) return;
  engine::RefPtr<BaseGameEvent> hold(event);
  event->setState(BaseGameEvent::kEnded);
  if (event->getAsset()) EventAssetManager::shared()->removeAsset(event->getAsset());
  if (event == active_) {
    active_->release();
    active_ = nullptr;
  }
}

void BaseEventStore::setEventValue(const BaseGameEvent* event, const std::string& key, int value) {
  if (!states_.is_object()) states_ = json::object();
  json& entry = states_[std::to_string(event->getId())];
  if (!entry.is_object()) entry = json::object();
  entry[key] = value;
  saveStates();
}

int BaseEventStore::readEventInt(const json& states, int id, const std::string& key) {
  const json* entry = findMember(states, std::to_string(id));
  const json* value = entry ? findMember(*entry, key) : nullptr;
  return value ? numberOrFlag(*value) : 0;
}

int BaseEventStore::getEventIntValue(const BaseGameEvent* event, const std::string& key) {
  if (!states_.is_object()) states_ = json::object();
  // An event read for the first time gets its (empty) entry, written with the next save.
  const std::string id = std::to_string(event->getId());
  if (!states_.contains(id)) states_[id] = nullptr;
  return readEventInt(states_, event->getId(), key);
}

void BaseEventStore::saveStates() {
  // Encoded here, on the GL thread, so the worker writes the values as they stood now.
  auto bytes = std::make_shared<std::vector<uint8_t>>(json::to_msgpack(states_));
  const std::string path = statesPath();
  engine::TaskPool::getInstance()->enqueue(engine::TaskPool::Queue::Io, [bytes, path] {
    if (!engine::FileSystem::getInstance()->writeData(engine::Data(std::move(*bytes)), path))
      engine::log("[EventStore] the event states could not be saved");
  });
}

void BaseEventStore::clearStates() {
  states_ = json::object();
  saveStates();
}

void BaseEventStore::saveAchv(BaseEventAchv* achv) {
  if (!achv) return;
  std::string line = dumpJson(achv->toJson());
  std::erase(line, '\n');
  line += '\n';
  const std::string path = achvPath();
  engine::TaskPool::getInstance()->enqueue(engine::TaskPool::Queue::Io, [line = std::move(line), path] {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    const bool wrote = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (std::fclose(f) != 0 || !wrote) engine::log("[EventStore] an achievement could not be logged");
  });
}

void BaseEventStore::loadAchvs(std::function<void(const engine::RefVector<BaseEventAchv>&)> callback) {
  const std::string path = achvPath();
  auto lines = std::make_shared<std::vector<json>>();
  engine::TaskPool::getInstance()->enqueue(
      engine::TaskPool::Queue::Io,
      [lines, path] {
        std::istringstream in(engine::FileSystem::getInstance()->readText(path));
        std::string line;
        while (std::getline(in, line)) {
          json doc;
          // Lines that are empty or not JSON are skipped: the log is only ever appended to, and a
          // kill may cut its last line short.
          if (!line.empty() && decodeJson(line, doc)) lines->push_back(std::move(doc));
        }
      },
      [this, lines, callback = std::move(callback)] {
        engine::RefVector<BaseEventAchv> records;
        for (const json& doc : *lines)
          if (BaseEventAchv* achv = makeAchv(doc)) {
            records.pushBack(achv);
            achv->release();
          }
        if (callback) callback(records);
      });
}

}  // namespace zorva
