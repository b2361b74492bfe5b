/*
 * Builds two update prompts: a popup whose button opens the store, and a modal panel whose text
 * and buttons its user fills in. The panel assembles its own frame, clipped body and content in
 * init instead of using PopupBase. Its user sets the message, adds buttons through getButton and
 * then calls updateLayout, which derives the panel's height from the message and the button count.
 * frame carries the content, so scaling and fading it moves the whole panel, while the dialog
 * layer fades as the dim behind it.
 */
#include "game/dialogs/update_dialogs.h"

#include <algorithm>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/widgets/padding.h"
#include "game/dialogs/panel_parts.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "game/dialogs/dialog_buttons.h"

// ---- PushUpdateDialog

bool PushUpdateDialog::init() {
  if (!PopupBase::init({622, 840}, 0)) return false;
  setTitle(zorva::L_STR("MELLIX_UPDATE"));
  if (frame) {
    frame->setPositionY(frame->getPositionY() + 80);
    if (auto* close = dynamic_cast<zorva::FlatButton*>(frame->getChildByName("btn_close")))
      close->setCallBack([this] {
        dismiss();
        Stats::onEvent("push_popup_close");
      });
  }
  Stats::onEvent("push_popup_show");
  return true;
}

void PushUpdateDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/push_update_dialog.xml", nullptr);
  if (!content) {
    engine::log("[Update] layout/push_update_dialog.xml cannot be built");
    return;
  }
  // Reports the press and opens the store; this callback does not dismiss the popup.
  onButtonClick(content, "btn_update", [] {
      Stats::onEvent("push_popup_update");
      openStoreUnlessOffline();
    });
}

// ---- UpdateDialog

namespace {

constexpr uint8_t kLayerAlpha = 204;
constexpr uint8_t kFirstDimOpacity = 221;
constexpr float kStencilInset = 50;
// The vertical measures of the panel around the message (see updateLayout).
constexpr float kMessageTop = 240;
constexpr float kTitleRise = 30;
constexpr float kButtonPitch = 148;
constexpr float kButtonBottom = 84;
constexpr float kLinkDrop = 50;

}  // namespace

bool UpdateDialog::init(float delay) {
  boardSize = {kBoardWidth, kBoardHeight};
  dismissOnTouchOutside = false;
  dismissOnBackKey = false;
  // Replaced by kDimOpacity in makeContent, so the entrance fades to that value instead.
  bgOpacity = kFirstDimOpacity;
  if (!initWithColor(engine::Color4B(0, 0, 0, kLayerAlpha))) return false;
  setKeepDuringTransition();
  makeContent();
  makeBackground();
  addChild(frame);
  if (content) frame->addChild(content);
  panel::centre(frame);
  if (content) panel::centre(content);
  showEnterAnimation(delay);
  return true;
}

void UpdateDialog::makeContent() {
  bgOpacity = kDimOpacity;
  content = zorva::makeNodeWithXml(nullptr, "layout/update_dialog.xml", nullptr);
  if (!content) engine::log("[Update] layout/update_dialog.xml cannot be built");
}

void UpdateDialog::makeBackground() {
  frame = panel::makeFrame(boardSize);
  clip = panel::makeBody(boardSize, mask);
  // Applied once frame and body exist, so that both take the same size.
  setBoardSize(boardSize);
  if (clip) {
    frame->addChild(clip, -1);
    panel::centre(clip);
  }
  // The animations fade the frame alone; cascading lets its children fade with it.
  frame->setCascadeOpacityEnabled(true);
}

void UpdateDialog::setBoardSize(const engine::Size& size) {
  boardSize = size;
  if (frame) frame->setContentSize(size);
  if (clip) {
    panel::layoutBody(clip, mask, size);
    panel::centre(clip);
  } else if (mask) {
    // Without a clip the mask is still kept 50 smaller each way: a board of 600 x 700 gives 550 x
    // 650.
    mask->setContentSize({size.width - kStencilInset, size.height - kStencilInset});
  }
}

// Can be started again at any moment: it resets opacity and scale and stops running actions on
// frame and layer, so showSelf also works halfway through hideSelf.
void UpdateDialog::showEnterAnimation(float delay) {
  using namespace engine;
  if (frame) {
    frame->setOpacity(0);
    frame->setScale(0);
    frame->stopAllActions();
    Node* f = frame;
    frame->runAction(Spawn::create(Sequence::create(DelayTime::create(delay), CallFunc::create([f] { f->setScale(0.2f); }),
                                                    ScaleTo::create(0.16f, 1.15f), ScaleTo::create(0.16f, 1.0f)),
                                   FadeIn::create(0.3f)));
  }
  setOpacity(0);
  stopAllActions();
  engine::Node::runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.15f, bgOpacity)));
}

// The frame shrinks in 0.2 seconds, inside the layer's 0.3 second fade, so it is gone before the
// layer removes itself.
void UpdateDialog::showExitAnimation() {
  using namespace engine;
  if (frame) frame->runAction(ScaleTo::create(0.2f, 0));
  engine::Node::runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(true)));
}

// Same look as the exit but without the removal, so showSelf can bring the dialog back.
void UpdateDialog::hideSelf() {
  using namespace engine;
  if (frame) frame->runAction(ScaleTo::create(0.2f, 0));
  stopAllActions();
  engine::Node::runAction(FadeOut::create(0.3f));
}

void UpdateDialog::showSelf() { showEnterAnimation(0); }

engine::Label* UpdateDialog::getTitleLabel() { return zorva::findChildById<engine::Label>(content, "title"); }

engine::Label* UpdateDialog::getMessageLabel() { return zorva::findChildById<engine::Label>(content, "label_msg"); }

// Makes a new button on each call, so call it once per index. The index becomes the tag by which
// updateLayout finds the button: 0 is green, 1 yellow, and higher ones underlined text links. The
// text starts empty. Null when there is no content.
zorva::FlatButton* UpdateDialog::getButton(int index) {
  if (!content) return nullptr;
  auto* button = zorva::make<zorva::FlatButton>(nullptr, "");
  if (!button) return nullptr;
  if (index <= 1) {
    button->setBackground(index == 0 ? "common/btn_green" : "common/btn_yellow", engine::Rect(82, 62, 5, 8));
    button->setText("", 36);
    button->enableBold();
    button->setTextColor(engine::Color4B::WHITE);
    button->setContentSize({476, 126});
    button->setTextMargin(-4);
  } else {
    button->setText("", 36);
    button->enableBold();
    button->enableUnderline();
    button->setTextColor(engine::Color4B(223, 167, 104, 255));
  }
  button->setTag(index);
  content->addChild(button);
  return button;
}

void UpdateDialog::updateLayout() {
  if (!content) return;
  const int n = getButtonCount();
  // Only the first two buttons add height; the link hangs below them.
  const int c = std::min(n, 2);
  auto* titlePadding = zorva::findChildById<zorva::Padding>(content, "title_padding");
  if (titlePadding) titlePadding->requestLayout();
  engine::Label* message = getMessageLabel();
  const float m = message ? message->getContentSize().height * message->getScaleY()
                          : engine::Director::getInstance()->getVisibleSize().height;

  const float width = content->getContentSize().width * content->getScaleX();
  // A message 100 high with two buttons gives 100 + 230 + 84 + (332 - 40) + 84 = 790. The size has
  // to be set before the alignment below, which measures margins from the content's edges.
  const float height = m + 230 + kButtonBottom + (static_cast<float>(c) * 166 - 40) + kButtonBottom;
  content->setContentSize({width, height});
  setBoardSize({width, height});
  panel::centre(content);

  if (message) zorva::Align(message).centerX(0).topMargin(kMessageTop);
  if (titlePadding) zorva::Align(titlePadding).centerX(0).topMargin(-kTitleRise);
  if (engine::Label* title = getTitleLabel(); title && title->getParent()) {
    const engine::Size box = title->getParent()->getContentSize();
    title->setPosition(box.width / 2, box.height / 2);
  }
  for (int i = 0; i < n; ++i) {
    engine::Node* button = content->getChildByTag(i);
    if (!button) continue;
    zorva::Align(button).centerX(0);
    // The button's bottom edge, counted up from the content's. With three buttons, index 0 is at
    // 148 + 84 = 232, index 1 at 84, and index 2 at -64, then -114 after the link drop, so it lies
    // under the panel. The anchor term below turns the edge into a position: 126 high with anchor
    // 0.5 adds 63.
    float line = (static_cast<float>(c) * kButtonPitch - kButtonPitch) - kButtonPitch * static_cast<float>(i) +
                 kButtonBottom;
    if (i == 2) line -= kLinkDrop;
    button->setPositionY(line + button->getAnchorPoint().y * button->getContentSize().height * button->getScaleY());
  }
}

zorva::BaseUpdateDialog* makeUpdateDialog() { return zorva::create<UpdateDialog>(0.0f); }
