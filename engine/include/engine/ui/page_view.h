#pragma once
// A horizontal list of pages that settles on one page. By default every page is sized to the
// view (remedyLayoutParameter; a subclass may keep the list's rule so pages keep their own
// size). The left and right paddings are (window − first page width) / 2 and (window − last
// page width) / 2, so every page can sit centred; the list's own padding is not used.
//
// The current page is the one whose centre is nearest the window's centre (−1 without pages).
// After a drag the view scrolls to the next or previous page when the finger travelled further
// than the turn threshold (a quarter of the view width unless set), otherwise to the nearest
// page; page scrolls take 0.3 s, attenuated. Listeners hear Turning when a page scroll ends.
#include <functional>
#include <string>
#include <sys/types.h>

#include "engine/ui/list_view.h"

namespace engine::ui {

enum class PageEvent { Turning };

class PageView : public ListView {
 public:
  using PageEventCallback = std::function<void(Ref*, PageEvent)>;
  static constexpr float kPageScrollSeconds = 0.3f;

  static PageView* create();
  // Horizontal, the page indicator on.
  bool init() override;
  std::string typeName() const override { return "PageView"; }
  // page=<current>
  void describe(Describer& out) const override;

  void addPage(Widget* page) { pushBackItem(page); }
  void insertPage(Widget* page, int index) { insertItem(page, index); }
  void removePage(Widget* page);
  void removePageAtIndex(ssize_t index) { removeItem(index); }
  void removeAllPages() { removeAllItems(); }

  ssize_t getCurrentPageIndex() const;
  // Jumps; the index is brought into range (nothing happens without pages).
  void setCurrentPageIndex(ssize_t index);
  void scrollToPage(ssize_t index) { scrollToPage(index, kPageScrollSeconds); }
  void scrollToPage(ssize_t index, float seconds);

  // Kept only: nothing draws an indicator.
  void setPageIndicatorEnabled(bool enabled) { indicator_ = enabled; }
  bool isPageIndicatorEnabled() const { return indicator_; }
  // Units of finger travel; 0 or less restores a quarter of the view width.
  void setTurnThreshold(float threshold) { turnThreshold_ = threshold; }
  float getTurnThreshold() const { return turnThreshold_; }
  float getEffectiveTurnThreshold() const;

  using ScrollView::addEventListener;
  // One listener; a new one replaces it.
  void addEventListener(PageEventCallback callback) { pageCallback_ = std::move(callback); }

  void doLayout() override;

 protected:
  // The list's rule, and the page takes the view's size.
  void remedyLayoutParameter(Widget* page) override;
  void handlePressLogic(Touch* touch) override;
  void settleAfterRelease() override;
  void onAutoScrollEnded() override;

  // The container position that centres the page, within the travel.
  Vec2 pagePosition(ssize_t index) const;

 private:
  bool indicator_ = true;
  float turnThreshold_ = 0;
  ssize_t pressPage_ = -1;
  PageEventCallback pageCallback_;
};

}  // namespace engine::ui
