#pragma once
// The star-rating prompt. A greet page with five stars: five close the dialog and open the
// store's in-app review; one to four turn to a comment page whose texts depend on the stars;
// its submit sends the comment to the game's API ("feedback") and, signed, to the feedback
// service, then shows a thank page. Pages only move forward. GL thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/ui/dialog/dialog_base.h"

namespace zorva {

class FeedbackHelperBase;
class FlatButton;

struct RateUsDialogOption {
  uint8_t bgOpacity = 128;
  std::string starSelected = "rate/star_sel.png";
  std::string starUnselected = "rate/star_unsel.png";
  std::string greetXml = "layout/rate/rate_greet.xml";
  std::string commentXml = "layout/rate/rate_comment.xml";
  std::string thankXml = "layout/rate/rate_thank.xml";
};

class RateUsDialog : public DialogBase {
 public:
  enum Page { kGreet = 0, kComment = 1, kThank = 2 };
  // The API body's comment is cut to this many bytes (whole UTF-8 characters only).
  static constexpr size_t kMaxCommentBytes = 2000;
  static constexpr int kResultRated = 0;
  static constexpr int kResultLater = 1;

  // Told just before the store's review opens, so the ad manager does not show an ad on the
  // way back; by default the framework's ad manager, when there is one.
  static void setStoreJumpHook(std::function<void()> hook);

  std::string typeName() const override { return "RateUsDialog"; }
  // The helper may be null (no signed copy is sent then) and must outlive the dialog.
  bool init(FeedbackHelperBase* helper, const RateUsDialogOption& option = {}, float delay = 0);
  void makeContent() override;
  void showEnterAnimation(float delay) override;
  void showExitAnimation() override;
  virtual void showComment();

  void showGreet();
  void showThank();
  void redoLayout();
  void rate();
  void later();
  nlohmann::json generateFeedbackMessage(std::string comment);
  static void hide(engine::Node* node);
  static void show(engine::Node* node, float delay);

  int getPage() const { return page_; }
  int getStars() const { return stars_; }
  const std::vector<FlatButton*>& getStarButtons() const { return starButtons_; }
  engine::Node* getPageNode(Page page) const { return page == kGreet ? greet_ : page == kComment ? comment_ : thank_; }

 private:
  using DialogBase::init;
  using DialogBase::showEnterAnimation;
  using DialogBase::showExitAnimation;
  void wireStars(engine::Node* page, Page on);
  void submit();

  FeedbackHelperBase* helper_ = nullptr;
  RateUsDialogOption option_;
  int page_ = kGreet;
  int stars_ = 0;
  engine::Node* greet_ = nullptr;  // children of the dialog
  engine::Node* comment_ = nullptr;
  engine::Node* thank_ = nullptr;
  std::vector<FlatButton*> starButtons_;
};

}  // namespace zorva
