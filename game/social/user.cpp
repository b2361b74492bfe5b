#include "game/social/user.h"

#include "framework/services/util/json_read.h"
#include "framework/services/util/strings.h"
#include "game/social/account_store.h"

namespace {

int32_t accountId() {
  const AccountInfo* info = AccountStore::shared()->getAccountInfo();
  return info ? info->id : 0;
}

std::string trimmed(const std::string& text) {
  const char* space = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

bool User::isMe() const { return id == accountId(); }

bool User::copyFromAccount() {
  const AccountInfo* info = AccountStore::shared()->getAccountInfo();
  if (!info) return false;
  id = info->id;
  name = info->name;
  avatar = info->avatar;
  return true;
}

std::string User::getDisplayName() const { return name.empty() ? zorva::to_string("GUEST%03d", id) : name; }

void from_json(const nlohmann::json& j, User& user) {
  if (const nlohmann::json* v = zorva::findMember(j, "id")) user.id = zorva::asInt(*v, user.id);
  if (const nlohmann::json* v = zorva::findMember(j, "name"); v && v->is_string()) user.name = v->get<std::string>();
  if (const nlohmann::json* v = zorva::findMember(j, "avatar"); v && v->is_string()) user.avatar = v->get<std::string>();
  user.name = trimmed(user.name);
}
