#include "framework/ui/widgets/page_views.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/scene/director.h"

namespace zorva {

using engine::Vec2;
using engine::ui::Widget;

void GoodPageItem::onPageVisible() {
  if (filled) return;
  initPageContent();
  filled = true;
}

// ---- GoodPageView

GoodPageView::~GoodPageView() = default;

bool GoodPageView::init() {
  if (!PageView::init()) return false;
  listener = nullptr;
  setContentSize(engine::Director::getInstance()->getVisibleSize());
  setDirection(Direction::Horizontal);
  setPageIndicatorEnabled(false);
  setBounceEnabled(true);
  return true;
}

void GoodPageView::onItemListChanged() { PageView::onItemListChanged(); }

void GoodPageView::moveInnerContainer(const Vec2& delta, bool reflectChanges) {
  PageView::moveInnerContainer(delta, reflectChanges);
  const ssize_t index = getCurrentPageIndex();
  if (index < 0) return;
  if (index != lastPageIndex) {
    lastPageIndex = index;
    if (listener) listener->onPageChanged();
  }
  ensureVisiblePage();
}

void GoodPageView::ensureVisiblePage() {
  const float screenWidth = engine::Director::getInstance()->getVisibleSize().width;
  const float x0 = getInnerContainerPosition().x;
  // Held for the pass: building a page's content may change the page list.
  const engine::RefVector<Widget> pages = [this] {
    engine::RefVector<Widget> copy;
    for (Widget* page : getItems()) copy.pushBack(page);
    return copy;
  }();
  const ssize_t n = static_cast<ssize_t>(pages.size());
  ssize_t first = 0;
  ssize_t last = n - 1;
  for (ssize_t i = 0; i < n; ++i) {
    const Widget* page = pages.at(static_cast<size_t>(i));
    const float x = page->getPositionX();
    const float half = page->getContentSize().width * page->getScaleX() * 0.5f;
    if (x0 + x + half <= 0) first = i + 1;
    if (x0 + x - half >= screenWidth && i - 1 <= last) last = i - 1;
  }
  for (ssize_t j = 0; j < n; ++j) {
    Widget* page = pages.at(static_cast<size_t>(j));
    if (j < first || j > last) {
      page->setVisible(false);
      continue;
    }
    page->setVisible(true);
    if (auto* item = dynamic_cast<GoodPageItem*>(page); item && !item->filled) {
      item->initPageContent();
      item->filled = true;
    }
  }
}

// ---- PageWrapper

void PageWrapper::setContent(Widget* content) {
  if (content == content_) return;
  if (content_) removeChild(content_, true);
  content_ = content;
  if (content_) addChild(content_);
}

Widget* PageWrapper::recycle() {
  Widget* content = content_;
  if (!content) return nullptr;
  content_ = nullptr;
  content->retain();
  removeChild(content, false);
  content->autorelease();
  return content;
}

// ---- RecyclePageView

RecyclePageView::~RecyclePageView() = default;

bool RecyclePageView::init(const engine::Size& size) {
  if (!PageView::init()) return false;
  setContentSize(size);
  setDirection(Direction::Horizontal);
  setPageIndicatorEnabled(false);
  setBounceEnabled(true);
  return true;
}

void RecyclePageView::setDataSource(PageViewDataSource* source) {
  dataSource_ = source;
  reloadData();
}

PageWrapper* RecyclePageView::wrapperAt(ssize_t index) const { return dynamic_cast<PageWrapper*>(getItem(index)); }

void RecyclePageView::takeOut(PageWrapper* page) {
  if (!page) return;
  if (Widget* content = page->recycle()) {
    recycled_.pushBack(content);
    engine::log("recycle");
  }
}

void RecyclePageView::reloadData() {
  const ssize_t previous = getCurrentPageIndex();
  for (Widget* page : std::vector<Widget*>(getItems())) takeOut(dynamic_cast<PageWrapper*>(page));
  removeAllPages();
  const int count = dataSource_ ? dataSource_->numOfPages() : 0;
  for (int i = 0; i < count; ++i) {
    auto* holder = new PageWrapper();
    if (!holder->init()) {
      delete holder;
      continue;
    }
    holder->setContentSize(getContentSize());
    addPage(holder);
    holder->release();
  }
  if (previous >= 0 && count > 0) setCurrentPageIndex(previous);
  fillPages();
}

void RecyclePageView::fillPages() {
  if (!dataSource_ || filling_) return;
  const ssize_t current = getCurrentPageIndex();
  if (current < 0) return;
  // Guards against a move caused by the content it adds.
  filling_ = true;
  takeOut(wrapperAt(current - 2));
  takeOut(wrapperAt(current + 2));
  for (ssize_t i = current - 1; i <= current + 1; ++i) {
    PageWrapper* page = wrapperAt(i);
    if (page && !page->getContent()) page->setContent(dataSource_->pageAtIndex(static_cast<int>(i)));
  }
  filling_ = false;
}

void RecyclePageView::moveInnerContainer(const Vec2& delta, bool reflectChanges) {
  PageView::moveInnerContainer(delta, reflectChanges);
  fillPages();
}

}  // namespace zorva
