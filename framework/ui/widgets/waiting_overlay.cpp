/*
 * Puts a dimming layer with optional XML content on the scene popups go to, and takes it off again
 * with a fade. The node name is the only record of a shown overlay: show looks for it before
 * adding one, and dismiss finds its target by it. Content and dim fade in through separate
 * actions, the content's one tagged so that a dismissal can stop it.
 */
#include "framework/ui/widgets/waiting_overlay.h"

#include <nlohmann/json.hpp>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"

namespace zorva::exp {
namespace {

constexpr uint8_t kDimOpacity = 102;
constexpr float kFadeSeconds = 0.2f;

// Returned by reference, so setContentLayout changes the same string that init reads for the next
// overlay.
std::string& layoutFile() {
  static std::string file = "mellix/layout/loading_layer.xml";
  return file;
}

// A node of another type under this name gives null, so dismiss leaves it alone.
LoadingLayer* shownIn(engine::Scene* scene) {
  return scene ? dynamic_cast<LoadingLayer*>(scene->getChildByName(LoadingLayer::kNodeName)) : nullptr;
}

}  // namespace

void LoadingLayer::show(const std::string& text, float delay) {
  engine::Scene* scene = popupTargetScene();
  if (!scene) return;
  if (scene->getChildByName(kNodeName)) return;
  LoadingLayer* layer = zorva::create<LoadingLayer>(text, delay);
  if (layer) scene->addChild(layer, kLocalZ, kNodeName);
}

void LoadingLayer::show(float delay) { show("", delay); }

void LoadingLayer::dismiss() {
  if (LoadingLayer* layer = shownIn(popupTargetScene())) layer->dismissSelf();
}

void LoadingLayer::setContentLayout(const std::string& file) { layoutFile() = file; }

bool LoadingLayer::init(const std::string& text, float delay) {
  using namespace engine;
  if (!initWithColor(Color4B(0, 0, 0, kDimOpacity))) return false;
  zorva::make<ShallowTouches>(this);
  content_ = makeNodeWithXml(this, layoutFile(), nlohmann::json());
  if (content_) {
    if (auto* label = findChildById<Label>(content_, "label_desc")) label->setString(text);
    Action* fadeIn = Sequence::create(DelayTime::create(delay), FadeIn::create(kFadeSeconds));
    fadeIn->setTag(kContentActionTag);
    content_->runAction(fadeIn);
  } else {
    log("[Loading] no content from %s; the overlay only dims", layoutFile().c_str());
  }
  // The fade starts from clear and ends at 102 of 255, a dim of 40 percent.
  setOpacity(0);
  runAction(FadeTo::create(kFadeSeconds, kDimOpacity));
  return true;
}

void LoadingLayer::dismissSelf() {
  using namespace engine;
  // During the delay the fade-in is still pending; left running, it would bring the content up
  // while the overlay fades out.
  if (content_) content_->stopActionByTag(kContentActionTag);
  // Leaving under another name lets the next show() put up a fresh overlay at once instead of
  // finding this one and then losing it when the fade ends.
  setName(kClosingName);
  // From here the content takes on the layer's opacity and fades with it.
  setCascadeOpacityEnabled(true);
  runAction(Sequence::create(FadeOut::create(kFadeSeconds), RemoveSelf::create(true)));
}

}  // namespace zorva::exp
