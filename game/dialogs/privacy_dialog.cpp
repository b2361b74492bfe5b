/*
 * Shows the consent text and tells taps on its links apart from drags. makeContent formats both
 * addresses into the translated text and keeps the resulting rich text; the touch handlers then
 * compare start and end points and look up the link labels by the same addresses. The accept
 * button stores the consent and closes the dialog, while a touch that opens no link goes on to
 * PopupBase.
 */
#include "game/dialogs/privacy_dialog.h"

#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/events/touch.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/rich_text.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/default_fonts.h"
#include "framework/ui/text/label_factory.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

const engine::Size kPanel(622, 638);
constexpr float kFrameRise = 20;
constexpr float kTextWidth = 500;
constexpr float kTextRise = 30;

zorva::RichTextStyle boldStyle(float size, const char* color) { return {zorva::defaultBoldFontName(), size, color}; }

}  // namespace

bool PrivacyDialog::init() {
  if (!PopupBase::init(kPanel, 0)) return false;
  if (frame) {
    if (engine::Node* close = frame->getChildByName("btn_close")) close->setVisible(false);
    frame->setPositionY(frame->getPositionY() + kFrameRise);
  }
  return true;
}

void PrivacyDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/privacy_dialog.xml", nullptr);
  if (!content) {
    engine::log("[Privacy] layout/privacy_dialog.xml cannot be built");
    return;
  }
  // The translated pattern carries the markup that turns the two addresses into links.
  const std::string text = zorva::L_FORMAT("PRIVACY_DESC", {zorva::kPrivacyUrl(), zorva::kTermsUrl()});
  richText = zorva::makeRichText(content, text, boldStyle(32, "#753b11"), {{"s", boldStyle(32, "#250800")}});
  if (richText) {
    // Width and alignment come before layoutText, which lays the lines out by them; the middle
    // anchor then lets a longer translation grow evenly up and down from its position.
    richText->setContentSize({kTextWidth, 0});
    richText->setHorizontalAlignment(engine::TextHAlign::Center);
    richText->setAnchorPoint({0.5f, 0.5f});
    richText->layoutText();
    const engine::Size box = content->getContentSize();
    richText->setPosition(box.width / 2, box.height / 2 + kTextRise);
  }
  if (auto* accept = zorva::findChildById<zorva::FlatButton>(content, "btn_accept")) {
    accept->setCallBack([this] {
      // Stored before the callback is notified, so a listener that reads the setting already finds
      // it true.
      Settings::set(Settings::kAcceptPrivacy, true);
      Stats::onEvent("Privacy_accept_click");
      notifyCallback(kAccepted);
      dismiss();
    });
  }
  Stats::onEvent("Privacy_dialog_show");
}

bool PrivacyDialog::onTouchBegan(engine::Touch* touch, engine::Event* event) {
  touchStart = touch->getLocation();
  return PopupBase::onTouchBegan(touch, event);
}

void PrivacyDialog::onTouchEnded(engine::Touch* touch, engine::Event* event) {
  // A finger that moves 3 across and 4 up has gone exactly 5 and counts as a drag, since the
  // comparison is strict. The terms are tried only if the touch misses the privacy link, and an
  // opened link ends the handling here.
  if (richText && containEvent(richText, touch) && touch->getLocation().distance(touchStart) < kTapSlop) {
    if (handleClickLink(touch, zorva::kPrivacyUrl()) || handleClickLink(touch, zorva::kTermsUrl())) return;
  }
  PopupBase::onTouchEnded(touch, event);
}

bool PrivacyDialog::handleClickLink(engine::Touch* touch, const std::string& address) {
  if (!richText) return false;
  // A link that wraps is one label per line; a touch on any of them opens it.
  for (engine::Label* piece : richText->linkLabels(address)) {
    if (!containEvent(piece, touch)) continue;
    engine::log("open : %s", address.c_str());
    mellix::openLink(address);
    return true;
  }
  return false;
}

bool PrivacyDialog::containEvent(engine::Node* node, engine::Touch* touch) {
  if (!node || !node->getParent()) return false;
  // A bounding box is expressed in the parent's coordinates, so the touch is converted to the
  // parent's space and not the node's own.
  const engine::Vec2 local = node->getParent()->convertToNodeSpace(touch->getLocation());
  return node->getBoundingBox().containsPoint(local);
}
