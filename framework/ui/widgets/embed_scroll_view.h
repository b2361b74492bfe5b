#pragma once
// A scroll view that may sit inside another one. While a gesture starts on it, every phase is
// also handed to the nearest enclosing EmbedScrollView, so a sideways swipe over a vertical
// list still scrolls the horizontal view around it. Once the finger has moved along this view's
// own direction by more than the child-focus cancel distance, it stops handing the gesture on
// and scrolls alone until the touch ends.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/scroll_view.h"

namespace zorva {

class EmbedScrollView : public engine::ui::ScrollView {
 public:
  ~EmbedScrollView() override;
  using engine::ui::ScrollView::init;
  // "size" (the window), "innerSize", "innerPosition" and "dir" ("horizontal", "vertical" or
  // "both"; anything else keeps the default), each when present; bouncing on, no scroll bar.
  virtual bool init(const nlohmann::json& element);
  std::string typeName() const override { return "EmbedScrollView"; }

  void onEnter() override;
  void onExit() override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  void interceptTouchEvent(engine::ui::TouchEventType type, engine::ui::Widget* sender, engine::Touch* touch) override;

  // The nearest ancestor that is an EmbedScrollView, or null.
  EmbedScrollView* findParentScrollView() const;
  // The view this one hands its gestures to while it is on the stage.
  EmbedScrollView* getOuterScrollView() const { return outer_; }

 protected:
  void handleMoveLogic(engine::Touch* touch) override;

 private:
  void passToOuter(engine::ui::TouchEventType type, engine::Touch* touch);

  // An ancestor: found on entering the stage and forgotten on leaving it, so it outlives every
  // use.
  EmbedScrollView* outer_ = nullptr;
};

}  // namespace zorva
