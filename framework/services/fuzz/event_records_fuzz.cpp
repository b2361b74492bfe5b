// What the event layer reads from outside: the server's activity list, the package index and the
// event states on disk, and the entry names of downloaded packages. The first byte picks the
// reader. Every reader answers or refuses without crashing, what it reads writes back as it was
// read, and a name the path check lets through stays inside its folder once joined to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/services/events/event_assets.h"
#include "framework/services/events/game_events.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/relative_path.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void activityList(const std::string& body) {
  std::vector<zorva::ActivityEntry> entries;
  if (!zorva::parseActivities(body, entries)) return;
  for (const auto& e : entries) check(e.enabled == (e.asset.get() != nullptr));
}

void packageIndex(const uint8_t* data, size_t size) {
  nlohmann::json doc;
  if (!zorva::decodeMsgPack(data, size, doc) || !doc.is_object() || !doc.contains("assets")) return;
  engine::RefVector<zorva::EventAsset> list;
  zorva::from_json(doc["assets"], list);
  nlohmann::json written;
  zorva::to_json(written, list);
  engine::RefVector<zorva::EventAsset> again;
  zorva::from_json(written, again);
  check(again.size() == list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    check(again.at(i)->id == list.at(i)->id && again.at(i)->resource == list.at(i)->resource);
    check(list.at(i)->st >= zorva::EventAsset::kListed && list.at(i)->st <= zorva::EventAsset::kRemoved);
  }
}

void eventStates(const uint8_t* data, size_t size) {
  nlohmann::json doc;
  if (!zorva::decodeMsgPack(data, size, doc)) return;
  for (int id : {0, 1, 12, -1}) {
    (void)zorva::BaseEventStore::readEventInt(doc, id, "st");
    (void)zorva::BaseEventStore::readEventInt(doc, id, "fc");
  }
}

void entryName(const std::string& name) {
  if (!zorva::isSafeRelativePath(name)) return;
  const std::filesystem::path root = "/pkg/7";
  const std::string joined = (root / name).lexically_normal().generic_string();
  check(joined == "/pkg/7/" || joined == "/pkg/7" || joined.rfind("/pkg/7/", 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 4;
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  const std::string text(reinterpret_cast<const char*>(rest), n);
  switch (mode) {
    case 0: activityList(text); break;
    case 1: packageIndex(rest, n); break;
    case 2: eventStates(rest, n); break;
    default: entryName(text); break;
  }
  return 0;
}
