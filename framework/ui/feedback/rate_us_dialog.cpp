#include "framework/ui/feedback/rate_us_dialog.h"

#include <utility>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "engine/ui/edit_box.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/strings.h"
#include "framework/ui/ads/base_ad_manager.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace zorva {

using json = nlohmann::json;

namespace {

std::function<void()>& storeJumpHook() {
  static std::function<void()> hook = [] {
    if (exp::BaseAdManager* ads = exp::BaseAdManager::getInstance()) ads->setJumpToStoreToRate();
  };
  return hook;
}

}  // namespace

void RateUsDialog::setStoreJumpHook(std::function<void()> hook) { storeJumpHook() = std::move(hook); }

bool RateUsDialog::init(FeedbackHelperBase* helper, const RateUsDialogOption& option, float delay) {
  helper_ = helper;
  option_ = option;
  return DialogBase::init(delay);
}

void RateUsDialog::makeContent() {
  bgOpacity = option_.bgOpacity;
  content = engine::Node::create();
  showGreet();
  Stats::onEvent("Rate_show");
}

void RateUsDialog::wireStars(engine::Node* page, Page on) {
  starButtons_.clear();
  for (int k = 1; k <= 5; ++k) {
    FlatButton* star = page ? findChildById<FlatButton>(page, "star_" + std::to_string(k)) : nullptr;
    if (!star) continue;
    starButtons_.push_back(star);
    star->setCallBack([this, k, on] {
      if (page_ != on) return;
      stars_ = k;
      if (k == 5)
        rate();
      else if (on == kGreet)
        showComment();
      redoLayout();
    });
  }
}

void RateUsDialog::showGreet() {
  greet_ = makeNodeWithXml(this, option_.greetXml, nullptr);
  if (!greet_) {
    engine::log("[RateUs] the greet page cannot be built");
    return;
  }
  wireStars(greet_, kGreet);
  if (auto* close = findChildById<FlatButton>(greet_, "btn_close")) close->setCallBack([this] {
      if (page_ == kGreet) later();
    });
}

void RateUsDialog::showComment() {
  page_ = kComment;
  comment_ = makeNodeWithXml(this, option_.commentXml, nullptr);
  if (greet_) hide(greet_);
  if (!comment_) {
    engine::log("[RateUs] the comment page cannot be built");
    starButtons_.clear();
    return;
  }
  show(comment_, 0.2f);
  wireStars(comment_, kComment);
  if (auto* close = findChildById<FlatButton>(comment_, "btn_close")) close->setCallBack([this] {
      if (page_ == kComment) later();
    });
  if (auto* send = findChildById<FlatButton>(comment_, "btn_submit")) send->setCallBack([this] { submit(); });
  redoLayout();
}

void RateUsDialog::showThank() {
  page_ = kThank;
  thank_ = makeNodeWithXml(this, option_.thankXml, nullptr);
  if (comment_) hide(comment_);
  starButtons_.clear();
  if (!thank_) {
    engine::log("[RateUs] the thank page cannot be built");
    return;
  }
  show(thank_, 0.2f);
  if (auto* ok = findChildById<FlatButton>(thank_, "btn_ok")) ok->setCallBack([this] {
      if (page_ != kThank) return;
      engine::RefPtr<RateUsDialog> keep(this);
      notifyCallback(kResultRated);
      dismiss();
    });
}

void RateUsDialog::redoLayout() {
  for (size_t i = 0; i < starButtons_.size(); ++i)
    starButtons_[i]->setIcon(static_cast<int>(i) < stars_ ? option_.starSelected : option_.starUnselected, "");
  if (page_ != kComment || stars_ > 4 || !comment_) return;
  const std::string level = stars_ == 4 ? "HIGH" : "LOW";
  const std::string prefix = "MELLIX_RATE_US_V2_" + level + "_STAR_";
  if (auto* title = findChildById<engine::Label>(comment_, "title")) title->setString(L_STR(prefix + "TITLE"));
  if (auto* desc = findChildById<engine::Label>(comment_, "desc")) desc->setString(L_STR(prefix + "DESC"));
  if (auto* box = findChildById<engine::ui::EditBox>(comment_, "editbox")) box->setPlaceholder(L_STR(prefix + "HOLDER"));
}

void RateUsDialog::rate() {
  Stats::onEvent("Rate_submit", json{{"stars", stars_}});
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->scheduleOnce(
        [](float) {
          if (const auto& hook = storeJumpHook()) hook();
          mellix::rateInApp();
        },
        0.2f, "rate_app");
  }
  engine::RefPtr<RateUsDialog> keep(this);
  notifyCallback(kResultRated);
  dismiss();
}

void RateUsDialog::later() {
  engine::RefPtr<RateUsDialog> keep(this);
  Stats::onEvent("Rate_later");
  notifyCallback(kResultLater);
  dismiss();
}

json RateUsDialog::generateFeedbackMessage(std::string comment) {
  return FeedbackDialog::generateFeedbackMessage(helper_, {}, comment, "");
}

void RateUsDialog::submit() {
  if (page_ != kComment) return;
  auto* box = comment_ ? findChildById<engine::ui::EditBox>(comment_, "editbox") : nullptr;
  std::string comment = box ? box->getText() : std::string();
  cutUtf8(comment, kMaxCommentBytes);
  const json body = {{"star", stars_}, {"content", comment}};
  exp::LoadingLayer::show("", 0);
  if (!comment.empty() && helper_) FeedbackDialog::POST(kFeedbackUrl(), generateFeedbackMessage(comment), nullptr);
  engine::RefPtr<RateUsDialog> keep(this);
  const int stars = stars_;
  NetworkUtils::POST("feedback", body, [keep, stars](bool ok, const std::string&) {
    if (ok)
      Stats::onEvent("Rate_submit", json{{"stars", stars}});
    else
      engine::log("[RateUs] the comment was not accepted");
    keep->showThank();
    exp::LoadingLayer::dismiss();
  });
}

void RateUsDialog::hide(engine::Node* node) {
  using namespace engine;
  node->stopAllActions();
  node->runAction(Sequence::create(ScaleTo::create(0.2f, 0), Hide::create()));
}

void RateUsDialog::show(engine::Node* node, float delay) {
  using namespace engine;
  node->setScale(0);
  node->stopAllActions();
  node->runAction(Sequence::create(DelayTime::create(delay), Show::create(), ScaleTo::create(0, 0.2f),
                                   ScaleTo::create(0.16f, 1.15f), ScaleTo::create(0.16f, 1)));
}

void RateUsDialog::showEnterAnimation(float delay) {
  if (greet_) show(greet_, delay);
  setOpacity(0);
  runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeTo::create(0.15f, option_.bgOpacity)));
}

void RateUsDialog::showExitAnimation() {
  if (greet_ && greet_->isVisible()) hide(greet_);
  if (comment_ && comment_->isVisible()) hide(comment_);
  if (thank_) hide(thank_);
  runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create(true)));
}

}  // namespace zorva
