#pragma once
// A player's public profile: id, name and avatar address, with the name shown for a player who
// has none. Nothing in the game shows other players yet.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

struct User {
  int32_t id = 0;
  std::string name;
  std::string avatar;

  // Whether this is the player of this device (the account record's id; 0 without a record).
  bool isMe() const;
  // Takes id, name and avatar from the account record; false (nothing changed) without one.
  bool copyFromAccount();
  // The name, or "GUEST" and the id written with at least three digits.
  std::string getDisplayName() const;
};

// "id" from a number, "name" and "avatar" from strings, each only when present; the name loses
// the white space at both ends.
void from_json(const nlohmann::json& j, User& user);
