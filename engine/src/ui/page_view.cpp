#include "engine/ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/describer.h"
#include "placement.h"

namespace engine::ui {

PageView* PageView::create() {
  auto* v = new PageView();
  if (!v->init()) {
    delete v;
    return nullptr;
  }
  v->autorelease();
  return v;
}

bool PageView::init() {
  if (!ListView::init()) return false;
  setDirection(Direction::Horizontal);
  return true;
}

void PageView::describe(Describer& out) const {
  ListView::describe(out);
  out.number("page", static_cast<double>(getCurrentPageIndex()));
}

void PageView::removePage(Widget* page) { removeItem(getIndex(page)); }

float PageView::getEffectiveTurnThreshold() const {
  return turnThreshold_ > 0 ? turnThreshold_ : Node::getContentSize().width / 4;
}

// ---------------------------------------------------------------- layout

void PageView::remedyLayoutParameter(Widget* page) {
  ListView::remedyLayoutParameter(page);
  if (page && !(page->getContentSize() == Node::getContentSize())) page->setContentSize(Node::getContentSize());
}

void PageView::doLayout() {
  markLayoutDone();
  std::vector<Widget*> pages = getItems();
  for (Widget* p : pages) remedyLayoutParameter(p);
  Margin pad;
  if (!pages.empty()) {
    float window = Node::getContentSize().width;
    pad.left = std::max(0.f, (window - placement::extent(pages.front()).width) / 2);
    pad.right = std::max(0.f, (window - placement::extent(pages.back()).width) / 2);
  }
  layoutItems(pad);
}

// ---------------------------------------------------------------- pages

ssize_t PageView::getCurrentPageIndex() const {
  layoutIfDirty();
  const std::vector<Widget*>& pages = getItems();
  if (pages.empty()) return -1;
  float centre = Node::getContentSize().width / 2 - getInnerContainer()->getPosition().x;
  ssize_t best = 0;
  float bestDistance = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    float d = std::fabs(pages[i]->getBoundingBox().midX() - centre);
    if (i == 0 || d < bestDistance) {
      best = static_cast<ssize_t>(i);
      bestDistance = d;
    }
  }
  return best;
}

Vec2 PageView::pagePosition(ssize_t index) const {
  Widget* page = getItem(index);
  Vec2 now = getInnerContainer()->getPosition();
  if (!page) return now;
  return clampToTravel({Node::getContentSize().width / 2 - page->getBoundingBox().midX(), now.y});
}

void PageView::setCurrentPageIndex(ssize_t index) {
  layoutIfDirty();
  ssize_t n = static_cast<ssize_t>(getItems().size());
  if (n == 0) return;
  jumpToDestination(pagePosition(std::clamp<ssize_t>(index, 0, n - 1)));
}

void PageView::scrollToPage(ssize_t index, float seconds) {
  layoutIfDirty();
  ssize_t n = static_cast<ssize_t>(getItems().size());
  if (n == 0) return;
  startAutoScrollToDestination(pagePosition(std::clamp<ssize_t>(index, 0, n - 1)), seconds, true);
}

// ---------------------------------------------------------------- touches

void PageView::handlePressLogic(Touch* touch) {
  ListView::handlePressLogic(touch);
  pressPage_ = getCurrentPageIndex();
}

void PageView::settleAfterRelease() {
  ssize_t n = static_cast<ssize_t>(getItems().size());
  if (n == 0) {
    ListView::settleAfterRelease();
    return;
  }
  ssize_t target = getCurrentPageIndex();
  float travel = getTouchTravel().x;
  if (target == pressPage_ && std::fabs(travel) > getEffectiveTurnThreshold())
    target = std::clamp<ssize_t>(pressPage_ + (travel < 0 ? 1 : -1), 0, n - 1);
  scrollToPage(target);
}

void PageView::onAutoScrollEnded() {
  if (!pageCallback_) return;
  auto fn = pageCallback_;
  fn(this, PageEvent::Turning);
}

}  // namespace engine::ui
