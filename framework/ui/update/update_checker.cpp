#include "framework/ui/update/update_checker.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/network_utils.h"
#include "framework/ui/update/base_update_dialog.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/dialog/factories.h"

namespace zorva {

namespace {

std::unique_ptr<UpdateCheckerImpl> gChecker;
unsigned gNextSerial = 1;

bool isOptionalText(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = findMember(object, key);
  return !value || value->is_string();
}

bool isButton(const nlohmann::json& button) {
  const nlohmann::json* title = findMember(button, "title");
  const nlohmann::json* action = findMember(button, "action");
  return title && title->is_string() && action && action->is_string();
}

}  // namespace

std::optional<int> updateMessageId(const nlohmann::json& result) {
  const nlohmann::json* id = findMember(result, "id");
  if (!id) return std::nullopt;
  if (id->is_number_unsigned()) {
    const auto v = id->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(v);
  }
  if (id->is_number_integer()) {
    const auto v = id->get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  }
  return std::nullopt;
}

UpdateCheckerImpl::UpdateCheckerImpl() : serial_(gNextSerial++) {}

UpdateCheckerImpl::~UpdateCheckerImpl() = default;

void UpdateCheckerImpl::start() {
  const unsigned serial = serial_;
  NetworkUtils::GET("checkUpdate?language=" + getLanguageCode(), [serial](bool ok, const std::string& body) {
    // The check may have been dropped while the request ran.
    if (!gChecker || gChecker->serial_ != serial) return;
    gChecker->onReply(ok, body);
  });
}

void UpdateCheckerImpl::onReply(bool ok, const std::string& body) {
  if (!ok) return;
  const nlohmann::json response = parseJson(body);
  if (!verifyResponse(response)) return;
  answer_ = *findMember(response, "result");
  if (showRequested_) doShowDialog();
}

bool UpdateCheckerImpl::verifyResponse(const nlohmann::json& response) const {
  const nlohmann::json* result = findMember(response, "result");
  if (!result || !result->is_object()) return false;
  if (const std::optional<int> id = updateMessageId(*result)) {
    if (*id == engine::SettingsStore::getInstance()->getInt(kSkipUpdateKey, kNoSkippedUpdate)) return false;
  }
  if (!isOptionalText(*result, "title") || !isOptionalText(*result, "msg")) return false;
  const nlohmann::json* buttons = findMember(*result, "buttons");
  if (!buttons || !buttons->is_array() || buttons->empty() || buttons->size() > 3) return false;
  for (const nlohmann::json& button : *buttons)
    if (!isButton(button)) return false;
  return true;
}

bool UpdateCheckerImpl::showIfAny(const UpdateDialogFactory& factory) {
  factory_ = factory;
  showRequested_ = true;
  const bool answered = hasAnswer();
  // May end this checker: nothing of it is used afterwards.
  if (answered) doShowDialog();
  return answered;
}

void UpdateCheckerImpl::doShowDialog() {
  if (!showRequested_ || !hasAnswer()) return;
  engine::Scene* scene = popupTargetScene();
  if (!scene) return;
  // The check ends here, before the dialog is made, so that nothing the dialog does on its way
  // in can show it a second time.
  const nlohmann::json answer = std::move(answer_);
  const UpdateDialogFactory factory = std::move(factory_);
  std::unique_ptr<UpdateCheckerImpl> self;
  if (gChecker.get() == this) self = std::move(gChecker);
  BaseUpdateDialog* dialog = factory ? factory() : nullptr;
  if (!dialog) {
    engine::log("UpdateChecker: the update dialog could not be made");
    return;
  }
  dialog->bindMessage(answer);
  scene->addChild(dialog, kPopupLocalZ);
  // `self` destroys this checker on return.
}

void UpdateChecker::startCheck() {
  if (gChecker) return;
  gChecker = std::make_unique<UpdateCheckerImpl>();
  gChecker->start();
}

bool UpdateChecker::showUpdateIfAny(const UpdateDialogFactory& factory) {
  if (!gChecker) return false;
  return gChecker->showIfAny(factory);
}

UpdateCheckerImpl* UpdateChecker::current() { return gChecker.get(); }

void UpdateChecker::reset() { gChecker.reset(); }

}  // namespace zorva
