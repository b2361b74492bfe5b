/*
 * Builds the language list and carries a choice through. makeContent makes a row for each
 * supported language and marks the current one, and a tap on a row comes back to choose. There the
 * mark moves, the language is switched, the dialog is dismissed and the running scene is replaced
 * by one restored from its state, in that order.
 */
#include "game/dialogs/language_dialog.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "engine/ui/list_view.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/text/default_fonts.h"
#include "framework/ui/text/label_factory.h"

namespace {

const engine::Size kPanel(622, 830);
constexpr float kFrameRise = 30;
constexpr float kCircleInset = 20;
constexpr float kDividerHeight = 5;
constexpr int kMarkZ = 100;

}  // namespace

// ---- LangItem

bool LangItem::init(zorva::LanguageType lang, bool last) {
  if (!FlatButton::init("")) return false;
  language = lang;
  setContentSize({kWidth, kHeight});
  engine::Label* name =
      zorva::makeSystemLabel(this, zorva::getLangName(lang), 32, engine::Color4B(87, 42, 29, 255));
  if (name) {
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(2, kHeight / 2);
  }
  circle = zorva::makeSpriteFromImage("setting/select_nor.png");
  if (circle) {
    circle->setPosition(kWidth - kCircleInset, kHeight / 2);
    addChild(circle, kMarkZ);
  }
  if (!last) {
    // The holder keeps its own opacity, so a row that fades does not fade its divider.
    auto* holder = engine::Node::create();
    holder->setCascadeOpacityEnabled(false);
    addChild(holder);
    if (auto* divider = zorva::makeNineSliceFromImage("common/divider.png", engine::Rect(2, 2, 1, 1))) {
      divider->setContentSize({kWidth, kDividerHeight});
      divider->setAnchorPoint({0, 0.5f});
      divider->setPosition(0, 0);
      holder->addChild(divider);
    }
  }
  return true;
}

// The check mark is made at the first marking and afterwards only shown or hidden, so a row that
// is never marked makes none. It is a child of the circle: without a circle the flag still
// changes, but nothing is drawn.
void LangItem::setChecked(bool marked) {
  if (checked == marked) return;
  checked = marked;
  if (!marked) {
    if (checkMark) checkMark->setVisible(false);
    return;
  }
  if (!checkMark && circle) {
    checkMark = zorva::makeSpriteFromImage("setting/select.png");
    if (checkMark) {
      const engine::Size box = circle->getContentSize();
      checkMark->setPosition(box.width / 2, box.height / 2);
      circle->addChild(checkMark, kMarkZ);
    }
  }
  if (checkMark) checkMark->setVisible(true);
}

// ---- LanguageDialog

bool LanguageDialog::init() {
  if (!PopupBase::init(kPanel, 0)) return false;
  setTitle(zorva::L_STR("LANGUAGE"));
  if (frame) frame->setPositionY(frame->getPositionY() + kFrameRise);
  return true;
}

void LanguageDialog::makeContent() {
  list = engine::ui::ListView::create();
  // The list is 622 - 60 = 562 wide; less the padding of 37 on both sides, 488 is left for rows of
  // 475.
  list->setContentSize({kPanel.width - 60, kPanel.height - 64});
  list->setBounceEnabled(false);
  list->setDirection(engine::ui::ScrollView::Direction::Vertical);
  list->setAnchorPoint({0.5f, 0.5f});
  list->setPadding(37, 30, 37, 10);
  list->setScrollBarEnabled(true);
  list->setScrollBarAutoHideEnabled(false);
  list->setScrollBarPositionFromCorner({8, 10});
  list->setScrollBarColor(engine::Color3B(218, 149, 91));
  content = list;

  const std::vector<zorva::LanguageType>& langs = zorva::getSupportedLangs();
  const zorva::LanguageType current = zorva::getLang();
  // Stays 0 when the current language has no row, so the list then opens at its first row.
  ssize_t marked = 0;
  for (size_t i = 0; i < langs.size(); ++i) {
    LangItem* item = createItem(langs[i], i + 1 == langs.size());
    if (!item) continue;
    list->pushBackItem(item);
    if (langs[i] == current) {
      item->setChecked(true);
      // The index comes from the list and not from i, because a row that could not be made is
      // skipped and the later rows move up by one.
      marked = list->getIndex(item);
    }
  }
  list->jumpToItem(marked, {0.5f, 0.5f}, {0.5f, 0.5f});
}

LangItem* LanguageDialog::createItem(zorva::LanguageType language, bool last) {
  auto* item = zorva::create<LangItem>(language, last);
  // The handler holds plain pointers: a counted reference to the row inside its own handler would
  // keep the row alive for good.
  if (item) item->setCallBack([this, item] { choose(item); });
  return item;
}

std::vector<LangItem*> LanguageDialog::getItems() const {
  std::vector<LangItem*> items;
  if (list)
    for (engine::ui::Widget* w : list->getItems())
      if (auto* item = dynamic_cast<LangItem*>(w)) items.push_back(item);
  return items;
}

void LanguageDialog::choose(LangItem* item) {
  // Every row is cleared before the tapped one is marked, so one mark is left whichever row had it
  // before. Tapping the marked row clears it and marks it again.
  for (LangItem* row : getItems()) row->setChecked(false);
  item->setChecked(true);
  // The switch has to come before the scene is restored below, or the new scene would build its
  // texts in the old language.
  if (item->getLanguage() != zorva::getLang()) zorva::setLang(item->getLanguage());
  // Rebuilding the scene removes this dialog with it: keep it alive to the end of the handler.
  engine::RefPtr<LanguageDialog> keep(this);
  dismiss();
  engine::Director* director = engine::Director::getInstance();
  auto* scene = dynamic_cast<zorva::StatefulScene*>(director->getRunningScene());
  // A running scene of another kind is left as it is: the dialog still closes and the language
  // stays switched, but nothing is rebuilt.
  if (!scene) return;
  zorva::SceneState* state = scene->getState();
  engine::Scene* rebuilt = state ? state->restore() : nullptr;
  if (rebuilt)
    director->replaceScene(rebuilt);
  else
    engine::log("[Language] the running scene cannot be rebuilt; its texts stay as they are");
}
