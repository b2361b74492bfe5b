#pragma once
// Horizontal pagers over the engine's page view.
//
// GoodPageView builds each page's heavy content only when the page first comes on screen, hides
// the pages that are off screen and tells one listener when the current page changes. A page
// that wants lazy content also implements GoodPageItem.
//
// RecyclePageView keeps content only in the current page and its two neighbours, drawing it
// from a data source; PageWrapper is its page holder.
#include <sys/types.h>

#include "engine/base/ref.h"
#include "engine/ui/page_view.h"
#include "engine/ui/widget.h"

namespace zorva {

class GoodPageItem {
 public:
  // Builds the page's content; the pager calls it at most once per page.
  virtual void initPageContent() = 0;
  // Builds the content when it is not built yet.
  void onPageVisible();

  bool filled = false;

 protected:
  ~GoodPageItem() = default;
};

class PageViewListener {
 public:
  virtual void onPageChanged() = 0;

 protected:
  ~PageViewListener() = default;
};

class GoodPageView : public engine::ui::PageView {
 public:
  ~GoodPageView() override;
  // The visible size, horizontal, no indicator, bouncing; no listener. Subclasses call it first.
  bool init() override;
  std::string typeName() const override { return "GoodPageView"; }

  // Shows the pages that overlap the screen (building their content the first time) and hides
  // the others. Runs on every move of the container.
  virtual void ensureVisiblePage();

  // Not owned; the owner assigns it directly.
  PageViewListener* listener = nullptr;

 protected:
  void moveInnerContainer(const engine::Vec2& delta, bool reflectChanges) override;
  void onItemListChanged() override;

  int64_t lastPageIndex = 0;
};

class PageViewDataSource {
 public:
  virtual int numOfPages() = 0;
  // The content for the page; added to the page's holder.
  virtual engine::ui::Widget* pageAtIndex(int index) = 0;

 protected:
  ~PageViewDataSource() = default;
};

class PageWrapper : public engine::ui::Widget {
 public:
  std::string typeName() const override { return "PageWrapper"; }
  // Replaces the content (the previous one is removed with cleanup).
  void setContent(engine::ui::Widget* content);
  engine::ui::Widget* getContent() const { return content_; }
  // Detaches the content without cleanup and answers it autoreleased; null when empty.
  engine::ui::Widget* recycle();

 private:
  engine::ui::Widget* content_ = nullptr;  // a child, held by the node tree
};

class RecyclePageView : public engine::ui::PageView {
 public:
  ~RecyclePageView() override;
  // The size, horizontal, no indicator, bouncing.
  bool init(const engine::Size& size);
  std::string typeName() const override { return "RecyclePageView"; }

  // Not owned. Reloads at once.
  void setDataSource(PageViewDataSource* source);
  void reloadData();

 protected:
  void moveInnerContainer(const engine::Vec2& delta, bool reflectChanges) override;

 private:
  void fillPages();
  void takeOut(PageWrapper* page);
  PageWrapper* wrapperAt(ssize_t index) const;

  PageViewDataSource* dataSource_ = nullptr;
  engine::RefVector<engine::ui::Widget> recycled_;
  bool filling_ = false;
};

}  // namespace zorva
