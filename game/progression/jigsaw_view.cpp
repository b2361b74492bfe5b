#include "game/progression/jigsaw_view.h"

#include <cstdio>

#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/jigsaw_scene.h"

using namespace engine;

namespace {

constexpr const char* kPieceImage = "big_lv/img_jigsaw.png";
const Color3B kCardText{146, 102, 82};

// A piece picture from the map's sheet, else from its own file; null when neither exists.
Sprite* pieceSprite(const std::string& name) {
  if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
  return Sprite::create("big_lv/" + name);
}

// Piece i of an n x n grid, autoreleased; null when it cannot be made.
JigsawCell* newCell(int i, int n) {
  auto* cell = new JigsawCell();
  if (!cell->init(i, n, n)) {
    delete cell;
    return nullptr;
  }
  cell->autorelease();
  return cell;
}

std::string worldPicture(const WorldData* world) {
  char path[32];
  std::snprintf(path, sizeof path, "worlds/%d.webp", world ? world->getIndex() + 1 : 0);
  return path;
}

}  // namespace

// --- JigsawCell

bool JigsawCell::init(int index, int cols, int rows) {
  index_ = index;
  look_ = researchAttris(index, cols, rows);
  if (look_.place == 9) {
    engine::log("[Jigsaw] piece %d is outside the %d x %d grid", index, cols, rows);
    return false;
  }
  const std::string frame = look_.shapeName() + ".png";
  SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  const bool ok = f ? initWithSpriteFrame(f) : initWithFile("big_lv/" + frame);
  if (!ok) {
    engine::log("[Jigsaw] the piece shape %s is missing", frame.c_str());
    return false;
  }
  return init();
}

bool JigsawCell::init() {
  if (look_.rotation != 0) setRotation(look_.rotation);
  setFlippedX(look_.flipX);
  setFlippedY(look_.flipY);
  return true;
}

Sprite* JigsawCell::layer(const std::string& suffix) const {
  Sprite* s = pieceSprite(look_.shapeName() + suffix);
  if (!s) return nullptr;
  s->setRotation(look_.rotation);
  s->setFlippedX(look_.flipX);
  s->setFlippedY(look_.flipY);
  return s;
}

Sprite* JigsawCell::getShadow() const { return layer(std::string("_done_") + look_.letter + ".png"); }

Sprite* JigsawCell::getThick() const { return layer("_thick.png"); }

// --- JigsawMask

bool JigsawMask::init() {
  if (!Node::init()) return false;
  if (Sprite* overlay = zorva::makeSpriteFromImage("big_lv/frame_overlay.png")) {
    setContentSize(overlay->getContentSize());
    overlay->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(overlay);
  }
  if (Sprite* logo = zorva::makeSpriteFromImage("big_lv/frame_logo.png")) {
    logo->setPosition(getContentSize().width / 2, getContentSize().height / 2 + 20);
    addChild(logo);
  }
  setAnchorPoint({0.5f, 0.5f});
  setCascadeOpacityEnabled(true);
  return true;
}

// --- JigsawView

JigsawView::~JigsawView() {
  if (world_) world_->release();
}

bool JigsawView::init(WorldData* world) {
  if (!ui::Widget::init()) return false;
  setContentSize({690, Director::getInstance()->getVisibleSize().height});
  setAnchorPoint({0.5f, 0.5f});
  world_ = world;
  if (world_) world_->retain();
  setCascadeOpacityEnabled(true);
  return true;
}

void JigsawView::initPageContent() {
  content_ = zorva::makeNodeWithXml(this, "layout/jigsaw_view.xml", nlohmann::json::object());
  if (!content_) {
    engine::log("[Jigsaw] the page's layout cannot be built");
    return;
  }
  content_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  container_ = zorva::findChildById<Node>(content_, "matrix_container");
  if (!container_) container_ = content_;
  if (!world_)
    drawComingSoon();
  else if (world_->isFinished())
    drawFullImage();
  else if (world_->isLocked())
    drawLockImage();
  else
    drawImageJigsaw();
}

Size JigsawView::pictureSize() const {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(worldPicture(world_));
  return t ? t->getContentSize() : Size();
}

Sprite* JigsawView::fitted(const std::string& file) {
  if (!container_) return nullptr;
  Sprite* s = zorva::makeSpriteFromImage(file);
  if (!s) {
    engine::log("[Jigsaw] the picture %s is missing", file.c_str());
    return nullptr;
  }
  Size box = container_->getContentSize();
  if (box.width <= 0) box = Director::getInstance()->getVisibleSize();
  s->setPosition(box.width / 2, box.height / 2);
  const float w = s->getContentSize().width;
  if (w > 0) s->setScale(box.width * container_->getScaleX() / w);
  container_->addChild(s);
  return s;
}

void JigsawView::drawFullImage() {
  face_ = Face::kFull;
  fitted(worldPicture(world_));
}

void JigsawView::drawLockImage() {
  face_ = Face::kLocked;
  fitted("big_lv/frame_overlay.png");
  if (!container_) return;
  const Size box = container_->getContentSize();
  if (Sprite* lock = zorva::makeSpriteFromImage("big_lv/icon_lock.png")) {
    lock->setPosition(box.width / 2, box.height / 2 + 47);
    container_->addChild(lock);
  }
  if (Label* l = zorva::makeBoldLabel(container_, zorva::L_STR("LOCKED_STAGE_DESC"), 24, Color4B::WHITE)) {
    l->setDimensions(500, 0);
    l->setHorizontalAlignment(TextHAlign::Center);
    l->setColor(kCardText);
    l->setAnchorPoint({0.5f, 1});
    l->setPosition(box.width / 2, box.height / 2 - 6);
  }
}

void JigsawView::drawComingSoon() {
  fitted("big_lv/frame_overlay.png");
  if (!container_) return;
  if (UserData::shared()->isAllWorldsDone()) {
    face_ = Face::kHiddenStage;
    zorva::makeNodeWithXml(container_, "layout/hidden_stage.xml", nlohmann::json::object());
    return;
  }
  face_ = Face::kComingSoon;
  const Size box = container_->getContentSize();
  if (Sprite* icon = zorva::makeSpriteFromImage("big_lv/icon_coming.png")) {
    icon->setPosition(box.width / 2, box.height / 2 + 45);
    container_->addChild(icon);
  }
  if (Label* l = zorva::makeBoldLabel(container_, zorva::L_STR("COMING SOON"), 24, Color4B::WHITE)) {
    l->setColor(kCardText);
    l->setPosition(box.width / 2, box.height / 2 - 20);
  }
}

void JigsawView::drawImageJigsaw() {
  face_ = Face::kJigsaw;
  if (!world_ || !container_) return;
  side_ = jigsawSide(world_->getPuzzleCount());
  mask_ = zorva::make<JigsawMask>(nullptr);
  if (!mask_) return;
  const Size box = container_->getContentSize();
  mask_->setPosition(box.width / 2, box.height / 2);
  container_->addChild(mask_, -1);
  overlay_ = Node::create();
  overlay_->setPosition(mask_->getContentSize().width / 2, mask_->getContentSize().height / 2);
  mask_->addChild(overlay_);
  pendingCount_ = CoinManager::shared()->getCount(kJigsaw) > 0 ? 1 : 0;
  shownCount_ = jigsawShownCount(UserData::shared()->getFinishCount(world_), pendingCount_, side_);
  for (int i = 0; i < shownCount_; ++i) {
    makeCell(i);
    showCell(i);
  }
}

Vec2 JigsawView::getCellPosition(int i) const {
  const Size s = pictureSize();
  const CellCentre c = jigsawCellCentre(i, side_, s.width, s.height);
  return {c.x, c.y};
}

void JigsawView::makeCell(int i) {
  if (!mask_) return;
  JigsawCell* cell = newCell(i, side_);
  if (!cell) return;
  Sprite* picture = Sprite::create(worldPicture(world_));
  if (!picture) {
    engine::log("[Jigsaw] the world picture %s is missing", worldPicture(world_).c_str());
    return;
  }
  const float scale = 2.f / static_cast<float>(side_);
  picture->setVisible(false);
  picture->setPosition(mask_->getContentSize().width / 2, mask_->getContentSize().height / 2);
  mask_->addChild(picture);
  cell->setScale(scale);
  auto* clip = ClippingNode::create(cell);
  clip->setAlphaThreshold(0.5f);
  mask_->addChild(clip, 1);
  zorva::resetParent(picture, clip);
  const Vec2 at = getCellPosition(i);
  cell->setPosition(at);
  if (Sprite* shadow = cell->getShadow()) {
    shadow->setPosition(at);
    shadow->setScale(scale);
    clip->addChild(shadow, 1);
    if (Sprite* lit = cell->getShadow()) {
      lit->setScale(scale);
      lit->setPosition(shadow->getContentSize().width / 2, shadow->getContentSize().height / 2);
      shadow->addChild(lit);
      if (overlay_) zorva::resetParent(lit, overlay_);
    }
  }
  Sprite* thick = cell->getThick();
  if (thick) {
    thick->setPosition(at + Vec2(0, -3));
    thick->setScale(scale);
    thick->setVisible(false);
    mask_->addChild(thick, 0);
  }
  cells_.emplace_back(picture, thick);
}

void JigsawView::showCell(int i) {
  if (i < 0 || i >= cellCount()) return;
  auto& [picture, thick] = cells_[static_cast<size_t>(i)];
  if (picture) picture->setVisible(true);
  if (thick) thick->setVisible(true);
}

void JigsawView::unlockImage() {
  if (!container_) return;
  container_->removeAllChildren();
  cells_.clear();
  mask_ = nullptr;
  overlay_ = nullptr;
  if (world_)
    drawImageJigsaw();
  else
    drawComingSoon();
}

void JigsawView::showCurJigsawAnim() {
  if (!world_ || world_->isFinished() || !mask_) return;
  const int k = UserData::shared()->getFinishCount(world_) / kLevelsPerJigsawPiece;
  if (k >= side_ * side_) return;  // no cell for a piece beyond the grid
  JigsawCell* cell = newCell(k, side_);
  if (!cell) return;
  Sprite* picture = Sprite::create(worldPicture(world_));
  if (!picture) return;
  const float scale = 2.f / static_cast<float>(side_);
  const Vec2 at = getCellPosition(k);
  cell->setScale(scale);
  cell->setPosition(at);
  auto* clip = ClippingNode::create(cell);
  clip->setAlphaThreshold(0.5f);
  clip->setName("next_piece_hint");
  mask_->addChild(clip, 1);
  picture->setPosition(mask_->getContentSize().width / 2, mask_->getContentSize().height / 2);
  picture->setOpacity(0);
  clip->addChild(picture);
  auto blink = [](uint8_t to) {
    return RepeatForever::create(Sequence::create(FadeOut::create(0.6f), DelayTime::create(0.4f),
                                                  FadeTo::create(0.6f, to), DelayTime::create(0.2f)));
  };
  picture->runAction(blink(20));
  if (Sprite* shadow = cell->getShadow()) {
    shadow->setOpacity(0);
    shadow->setScale(scale);
    shadow->setPosition(at);
    mask_->addChild(shadow);
    shadow->runAction(blink(102));
  }
}

void JigsawView::updateCell(const Vec2& from) {
  if (!mask_) return;
  const Vec2 start = mask_->convertToNodeSpace(from);
  for (int i = 0; i < pendingCount_; ++i) {
    Sprite* piece = zorva::makeSpriteFromImage(kPieceImage);
    if (!piece) piece = Sprite::create();
    piece->setPosition(start);
    piece->setGlobalZOrder(10);
    mask_->addChild(piece);
    const int index = shownCount_ + i;
    const Vec2 end = getCellPosition(index);
    BezierConfig path{start, (start + end) / 2 + Vec2(50, -50), end};
    const bool last = pendingCount_ == i + 1;
    auto land = CallFunc::create([this, end] {
      if (auto* p = ParticleSystem::create("particle/jigsaw_collect.plist")) {
        p->setPosition(end);
        mask_->addChild(p, 100);
      }
      Sounds::playEffect(Sounds::kJigsawFall);
      if (JigsawScene* map = JigsawScene::getCurrent()) map->showJigsawCellFinish(mask_->convertToWorldSpace(end));
    });
    auto place = CallFunc::create([this, index, last] {
      makeCell(index);
      if (index >= cellCount()) return;
      auto& [picture, thick] = cells_[static_cast<size_t>(index)];
      if (picture) {
        picture->setVisible(true);
        picture->setOpacity(0);
        picture->runAction(FadeIn::create(0.1f));
      }
      if (thick) {
        thick->setVisible(true);
        thick->setOpacity(0);
        thick->runAction(Sequence::create(DelayTime::create(0.05f), FadeIn::create(0.05f), DelayTime::create(0.2f),
                                          CallFunc::create([this, last] {
                                            if (last) showLightSweep();
                                          })));
      } else if (last) {
        showLightSweep();
      }
    });
    piece->runAction(Sequence::create(
        DelayTime::create(0.25f * static_cast<float>(i)),
        Spawn::create(ScaleTo::create(0.2f, static_cast<float>(5 - side_) * 0.1f + 1),
                      EaseQuartIn::create(BezierTo::create(0.4f, path))),
        land, Spawn::create(FadeOut::create(0.2f), Sequence::create(DelayTime::create(0.1f), place)),
        RemoveSelf::create()));
  }
}

void JigsawView::showLightSweep() {
  if (!mask_ || !overlay_) return;
  auto* light = NineSliceSprite::create("big_lv/img_animation_donelight.png", Rect(59, 53, 2, 2));
  if (!light) return;
  light->setContentSize({200, 900});
  light->setRotation(45);
  auto* clip = ClippingNode::create(overlay_);
  clip->setAlphaThreshold(0.25f);
  mask_->addChild(clip, 2);
  clip->addChild(light);
  light->setPosition(0, mask_->getContentSize().height * mask_->getScaleY());
  Sounds::playEffect(Sounds::kPuzzleUnlock1);
  light->runAction(Sequence::create(
      MoveTo::create(1.3f, {mask_->getPositionX() + mask_->getAnchorPoint().x * mask_->getContentSize().width, 0}),
      RemoveSelf::create()));
}

void JigsawView::runFinishedAni() {
  Node* frame = content_ ? zorva::findChildById<Node>(content_, "frame") : nullptr;
  if (!frame) {
    drawFullImage();
    return;
  }
  frame->runAction(Sequence::create(DelayTime::create(0.55f), CallFunc::create([this] { drawFullImage(); }),
                                    ScaleTo::create(0.1f, 0.7f), CallFunc::create([this] {
                                      Sounds::playEffect(Sounds::kPuzzleUnlock2);
                                      if (!container_) return;
                                      const Size box = container_->getContentSize();
                                      for (const char* f : {"particle/complete_shine.plist", "particle/complete_whole_1.plist"})
                                        if (auto* p = ParticleSystem::create(f)) {
                                          p->setPosition(box.width / 2, box.height / 2);
                                          container_->addChild(p, 10);
                                        }
                                    }),
                                    ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.3f, 1.f)));
}

float JigsawView::getDelayTime() const { return jigsawDelayTime(shownCount_, pendingCount_, side_); }

std::pair<float, float> JigsawView::getFrameBottom() const {
  Node* frame = content_ ? zorva::findChildById<Node>(content_, "frame") : nullptr;
  if (!frame) return {0.f, 0.f};
  const float h = frame->getContentSize().height;
  return {frame->getPositionY() - frame->getAnchorPoint().y * h, h};
}

void JigsawView::onExit() {
  if (content_ && world_ && world_->isFinished() && UserData::shared()->getCurWorldIndex() != world_->getIndex() + 1)
    Director::getInstance()->getTextureCache()->removeTextureForKey(worldPicture(world_));
  ui::Widget::onExit();
}
