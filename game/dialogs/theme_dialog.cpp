/*
 * Shows the tile skins as cards in a table that reuses its rows. The dialog is the table's data
 * source: cellAtIndex takes a used row or builds one, then bindTheme gives each card in range its
 * skin. A card stores just a catalogue index and looks the skin up when bound, so it can stand for
 * different skins in turn. Cards and dialog listen to SkinManager separately, from onEnter to
 * onExit: a card updates its frame, the dialog decides whether to close.
 */
#include "game/dialogs/theme_dialog.h"

#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/actions/action_interval.h"
#include "engine/render/color_layer.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/game_scene.h"

namespace {

constexpr engine::Size kCardSize{266, 310};
constexpr engine::Rect kCardInsets{30, 150, 2, 2};
constexpr int kFrameZ = 10;
constexpr int kMaskZ = 9;

engine::NineSliceSprite* cardPicture(engine::Node* card, const char* image) {
  engine::NineSliceSprite* s = zorva::makeNineSliceFromImage(image, kCardInsets);
  if (!s) return nullptr;
  s->setContentSize(kCardSize);
  s->setPosition(kCardSize.width / 2, kCardSize.height / 2);
  card->addChild(s, kFrameZ);
  return s;
}

// Null for an index outside the catalogue, negative ones included; bindTheme then treats the card
// like a skin that is not available.
const TileSkin* skinAt(int index) {
  const std::vector<TileSkin>& skins = SkinManager::shared()->getTileSkins();
  return index >= 0 && index < static_cast<int>(skins.size()) ? &skins[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// ---- ThemeItem

bool ThemeItem::init(int index) {
  if (!FlatButton::init("")) return false;
  setContentSize(kCardSize);
  cardPicture(this, "theme/theme_content_nor.png");
  enableBtnClickMask({0, 0, 0, 32});
  if (index >= 0) bindTheme(index);
  return true;
}

void ThemeItem::bindTheme(int index) {
  index_ = index;
  // Caption and lock are children of the mask, so hiding the mask alone would leave them switched
  // on, and a reused card would bring the old one back with its next mask.
  if (caption_) caption_->setVisible(false);
  if (lock_) lock_->setVisible(false);
  const TileSkin* skin = skinAt(index);
  if (skin && skin->isAvailable()) {
    // A card taken back for another index may have been covered or framed for its last one.
    if (!isEnabled()) FlatButton::setEnabled(true);
    showMask(false);
    setSelected(skin->isActive());
  } else {
    setSelected(false);
    setEnabled(false);
  }
}

// Only disabling touches the mask. Enabling leaves it up, which is why bindTheme calls
// showMask(false) itself.
void ThemeItem::setEnabled(bool enabled) {
  FlatButton::setEnabled(enabled);
  if (enabled) return;
  showMask(true);
  if (!mask_) return;
  if (!caption_) {
    caption_ = zorva::makeBoldLabel(mask_, zorva::L_STR("COMING SOON"), 28, {247, 230, 172, 255});
    if (!caption_) return;
    const engine::Size m = mask_->getContentSize();
    caption_->setPosition(m.width / 2, m.height / 2 + 5);
    caption_->setHorizontalAlignment(engine::TextHAlign::Center);
    caption_->setWidth(180);
  }
  caption_->setVisible(true);
}

void ThemeItem::showMask(bool show) {
  if (!mask_ && !show) return;
  if (!mask_) {
    mask_ = engine::ColorLayer::create({37, 18, 3, 153}, 240, 280);
    if (!mask_) return;
    mask_->setPosition(14, 26);
    addChild(mask_, kMaskZ);
  }
  mask_->setVisible(show);
}

// The frame is made at the first selection, then just shown or hidden. The pulse runs on each call
// with true, even when the frame is already visible: up to 1.08 and back to 1 in 0.16 seconds.
void ThemeItem::setSelected(bool selected) {
  if (!selected) {
    if (focus_) focus_->setVisible(false);
    return;
  }
  if (!focus_) focus_ = cardPicture(this, "theme/theme_content_focus.png");
  if (focus_) focus_->setVisible(true);
  runAction(engine::Sequence::create(engine::ScaleTo::create(0.08f, 1.08f), engine::ScaleTo::create(0.08f, 1.f)));
}

bool ThemeItem::isActiveTheme() const {
  SkinManager* skins = SkinManager::shared();
  // An unbound card has index_ -1 and is never active, whatever getIndex returns.
  return index_ >= 0 && index_ == skins->getIndex(skins->getActiveTileSkin());
}

void ThemeItem::showLock(const TileSkin*) {
  showMask(true);
  if (!mask_) return;
  if (!lock_) {
    lock_ = zorva::makeSpriteFromImage("theme/icon_theme_lock.png");
    if (!lock_) return;
    const engine::Size m = mask_->getContentSize();
    lock_->setPosition(m.width / 2, m.height / 2);
    mask_->addChild(lock_);
  }
  lock_->setVisible(true);
}

void ThemeItem::onTileChanged() { setSelected(isActiveTheme()); }

void ThemeItem::onEnter() {
  FlatButton::onEnter();
  SkinManager::shared()->addListener(this);
}

void ThemeItem::onExit() {
  // Mirrors onEnter in reverse, so a skin change does not reach a card that has left the scene.
  SkinManager::shared()->removeListener(this);
  FlatButton::onExit();
}

// ---- ThemeDialog

bool ThemeDialog::init() {
  if (!PopupBase::init(engine::Size(696, 822), 0)) return false;
  setTitle(zorva::L_STR("THEME"));
  Settings::set(Settings::kRedDotTheme, false);
  return true;
}

void ThemeDialog::makeContent() {
  bgOpacity = 204;
  themeCount_ = static_cast<int>(SkinManager::shared()->getTileSkins().size());
  content = zorva::makeNodeWithXml(nullptr, "layout/theme_dialog.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[Theme] the gallery's layout cannot be built");
    return;
  }
  table_ = zorva::make<zorva::TableView>(nullptr, engine::Size(639, 756));
  if (!table_) return;
  table_->setPadding(50, 50);
  table_->setPosition(30, 34);
  content->addChild(table_);
  // Handed over last, because the row methods read themeCount_ and table_.
  table_->setDataSource(this);
}

// Rounds up so that an odd last card gets a row: 5 skins give (5 + 1) / 2 = 3 rows, and no skins
// give 0.
int ThemeDialog::numOfCellsInSection(int) { return (themeCount_ + kCardsPerRow - 1) / kCardsPerRow; }

zorva::TableViewCell* ThemeDialog::cellAtIndex(int, int row) {
  auto* cell = table_ ? table_->dequeueCell<zorva::TableViewRow>() : nullptr;
  if (!cell) {
    std::vector<engine::ui::Widget*> cards;
    for (int i = 0; i < kCardsPerRow; ++i)
      if (ThemeItem* card = zorva::create<ThemeItem>(-1)) cards.push_back(card);
    cell = zorva::create<zorva::TableViewRow>(cards);
    if (!cell) return nullptr;
    cell->setMargin(engine::Margin(36, 18, 36, 18));
  }
  const std::vector<engine::ui::Widget*>& cards = cell->getWidgets();
  for (size_t i = 0; i < cards.size(); ++i) {
    const int index = row * kCardsPerRow + static_cast<int>(i);
    auto* card = dynamic_cast<ThemeItem*>(cards[i]);
    if (!card) continue;
    // With 5 skins, row 2 covers indexes 4 and 5: the first card is bound to 4 and the second
    // hidden. Visibility is set both ways because a reused row may have hidden that card before.
    card->setVisible(index < themeCount_);
    if (index < themeCount_) ensureThemeItem(card, index);
  }
  return cell;
}

void ThemeDialog::ensureThemeItem(ThemeItem* item, int index) {
  if (!item) return;
  item->bindTheme(index);
  // Choosing a skin from the gallery is not offered yet.
  item->setCallBack([] {});
}

void ThemeDialog::onTileChanged() {
  // The isDismissing test keeps a second skin change from reporting the result again while the
  // dialog goes away.
  if (!isDismissing() && GameScene::getCurrent()) close(kSkinChanged);
}

void ThemeDialog::onEnter() {
  PopupBase::onEnter();
  SkinManager::shared()->addListener(this);
}

void ThemeDialog::onExit() {
  SkinManager::shared()->removeListener(this);
  PopupBase::onExit();
}

void ThemeDialog::close(int result) {
  notifyCallback(result);
  dismiss();
}
