#include "framework/ui/update/base_update_dialog.h"

#include <exception>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/settings_store.h"
#include "engine/text/label.h"
#include "framework/services/net/url.h"
#include "framework/ui/update/update_checker.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/button/flat_button.h"
#include "platform/mellix/mellix.h"

namespace zorva {

namespace {

// The scheme of the address, lower-cased; empty when it has none or cannot be read.
std::string schemeOf(const std::string& url) {
  try {
    return Url(url).scheme();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool isWebLink(const std::string& url) {
  const std::string scheme = schemeOf(url);
  return scheme == "http" || scheme == "https";
}

engine::Label* BaseUpdateDialog::getTitleLabel() { return nullptr; }
engine::Label* BaseUpdateDialog::getMessageLabel() { return nullptr; }
FlatButton* BaseUpdateDialog::getButton(int) { return nullptr; }
void BaseUpdateDialog::updateLayout() {}

void BaseUpdateDialog::bindMessage(const nlohmann::json& result) {
  const std::optional<int> id = updateMessageId(result);
  if (engine::Label* title = getTitleLabel()) title->setString(readString(result, "title"));
  if (engine::Label* message = getMessageLabel()) message->setString(readString(result, "msg"));

  const nlohmann::json* buttons = findMember(result, "buttons");
  buttonCount = buttons && buttons->is_array() ? static_cast<int>(buttons->size()) : 0;
  for (int i = 0; i < buttonCount; ++i) {
    FlatButton* button = getButton(i);
    if (!button) continue;
    const nlohmann::json& item = (*buttons)[static_cast<size_t>(i)];
    button->setText(readString(item, "title"), 0);
    button->setCallBack([this, action = readString(item, "action"), url = readString(item, "url"), id] {
      runAction(action, url, id);
    });
  }

  if (!content) {
    updateLayout();
    return;
  }
  const float scaleX = content->getScaleX();
  const float scaleY = content->getScaleY();
  content->setScale(1);
  updateLayout();
  content->setScaleX(scaleX);
  content->setScaleY(scaleY);
}

void BaseUpdateDialog::runAction(const std::string& action, const std::string& url, std::optional<int> id) {
  // Closing may remove the dialog at once; it still reports afterwards.
  engine::RefPtr<BaseUpdateDialog> keep(this);
  if (action == "update") {
    mellix::openMarket();
    notifyCallback(0);
  } else if (action == "openUrl") {
    if (isWebLink(url)) {
      mellix::openLink(url);
    } else {
      // The address itself stays out of the log: its query may carry anything.
      const std::string scheme = schemeOf(url);
      engine::log("UpdateDialog: not opening a link that is not http or https (scheme \"%.16s\")",
                  scheme.c_str());
    }
    notifyCallback(1);
    dismiss();
  } else if (action == "cancel") {
    dismiss();
    notifyCallback(2);
  } else if (action == "skip") {
    // A message without an id cannot be recognised again, so skipping it stores nothing (and
    // keeps the id of an earlier skip).
    if (id) {
      engine::SettingsStore* store = engine::SettingsStore::getInstance();
      store->setInt(kSkipUpdateKey, *id);
      store->flush();
    }
    notifyCallback(3);
    dismiss();
  }
}

}  // namespace zorva
