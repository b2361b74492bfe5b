/*
 * Reads the whole zip into memory, serves it together with a fixed list reply, and then redirects
 * the game's deployment and API to this server. The list contains the server's own address, so it
 * is built after the start. The destructor puts the redirected deployment fields back before it
 * stops the server.
 */
#include "tools/sim/event_server.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/test/http_server.h"
#include "framework/services/config/deployment.h"
#include "tools/sim/offline_api.h"

namespace eventsim {

namespace {
constexpr const char* kPackagePath = "/packages/event.zip";
}

struct EventServer::Impl {
  engine::test::HttpServer http;
  zorva::Deployment previous;
  bool ok = false;
};

EventServer::EventServer(const std::string& zipPath) : impl_(std::make_unique<Impl>()) {
  std::ifstream in(zipPath, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file and an empty one look the same here: both leave no bytes, and the server still
  // starts.
  impl_->ok = !bytes.empty();
  auto& http = impl_->http;
  http.onFile(kPackagePath, engine::Data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  http.start();
  const std::string list =
      nlohmann::json{{"activities", {{{"enable", 1}, {"id", kEventId}, {"name", "game-sim event"},
                                      {"resource", packageUrl()}}}}}
          .dump();
  // The handler holds its own copy of the list, because it answers long after this constructor has
  // returned.
  http.on("GET", "/api/activity", [list](const engine::test::Request&) { return engine::test::Reply(200, list); });
  impl_->previous = zorva::deployment();
  zorva::deployment().baseUrl = http.baseUrl() + "/api/";
  zorva::deployment().allowLoopbackHttp = true;
  pointApiAt(zorva::deployment().baseUrl, true);
}

EventServer::~EventServer() {
  // Only these two fields go back, so changes made to other deployment fields meanwhile stay.
  zorva::deployment().baseUrl = impl_->previous.baseUrl;
  zorva::deployment().allowLoopbackHttp = impl_->previous.allowLoopbackHttp;
  impl_->http.stop();
}

bool EventServer::ok() const { return impl_->ok; }

std::string EventServer::packageUrl() const { return impl_->http.baseUrl() + kPackagePath; }

size_t EventServer::packageRequests() const {
  size_t n = 0;
  for (const engine::test::Request& r : impl_->http.requests()) n += r.path() == kPackagePath;
  return n;
}

}  // namespace eventsim
