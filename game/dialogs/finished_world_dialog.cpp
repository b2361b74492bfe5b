/*
 * Builds a picture-only dialog. init(WorldData*) stores the world before the base init runs, and
 * makeContent reads that pointer to choose the image file for the layout's picture node.
 * Initialised without a world, the dialog still gets its layout, but the picture node is left as
 * the layout made it.
 */
#include "game/dialogs/finished_world_dialog.h"

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/picture/picture_names.h"
#include "game/play/world_data.h"

bool FinshedWorldDialog::init() { return DialogBase::init(0); }

bool FinshedWorldDialog::init(WorldData* finished) {
  world = finished;
  return init();
}

void FinshedWorldDialog::makeContent() {
  bgOpacity = 0;
  dismissOnTouchOutside = true;
  content = zorva::makeNodeWithXml(nullptr, "layout/picture_view.xml", nullptr);
  if (!content) {
    engine::log("[World] layout/picture_view.xml cannot be built");
    return;
  }
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  content->setAnchorPoint({0.5f, 0.5f});
  content->setPosition(director->getVisibleOrigin() + engine::Vec2(visible.width / 2, visible.height / 2));
  setContentSize({66, 66});
  auto* pic = zorva::findChildById<engine::Sprite>(content, "pic");
  if (!pic || !world) return;
  // The file number is the index plus one: index 0 shows worlds/1.webp.
  const std::string file = "worlds/" + std::to_string(world->getIndex() + 1) + ".webp";
  zorva::picture::show(pic, file);
  pic->setScale(kPictureScale);
}
