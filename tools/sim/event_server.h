#pragma once
// game-sim --event's own server on 127.0.0.1: it answers the game's activity list with one
// enabled event naming a package address of its own, and serves the package's bytes there. While
// it runs the game's API points at it (other API requests find nothing, as without the server)
// and plain http to the loopback host is allowed for the package: in the deployment the game
// holds now, and in the deployment file a launch after it reads.
#include <memory>
#include <string>

namespace eventsim {

// The id the activity list gives the event.
inline constexpr int kEventId = 900;

class EventServer {
 public:
  // The package is a zip file; ok() tells whether it could be read.
  explicit EventServer(const std::string& zipPath);
  ~EventServer();
  EventServer(const EventServer&) = delete;
  EventServer& operator=(const EventServer&) = delete;

  bool ok() const;
  // The address the activity list names for the package.
  std::string packageUrl() const;
  // How many times the package was asked for.
  size_t packageRequests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eventsim
