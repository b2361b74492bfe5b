/*
 * Builds the panel from its body and frame, then sizes and centres both in doLayout, which init
 * and later resizes share.
 */
#include "game/dialogs/base_dialog_node.h"

#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "game/dialogs/panel_parts.h"

bool BaseDialogNode::init(engine::Size panelSize) {
  if (!engine::Node::init()) return false;
  size = panelSize;
  clip = panel::makeBody(size, mask);
  if (clip) addChild(clip);
  frame = panel::makeFrame(size);
  if (frame) addChild(frame);
  doLayout();
  return true;
}

void BaseDialogNode::doLayout() {
  // The base version is named outright; the override would call doLayout again without end.
  engine::Node::setContentSize(size);
  panel::layoutBody(clip, mask, size);
  if (frame) {
    frame->setContentSize(size);
    panel::centre(frame);
  }
  if (clip) panel::centre(clip);
}

void BaseDialogNode::setContentSize(const engine::Size& s) {
  size = s;
  doLayout();
}
