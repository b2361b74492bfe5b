#pragma once
// The game's answers to the framework's feedback form and rate-us dialog: its layout files and
// option texts, the facts about the device and the player's progress a message carries, the
// file service's key, and how errors, thanks and the loading state are shown. Every answer is
// computed when asked. GL thread only.
#include <string>
#include <vector>

#include "framework/ui/feedback/feedback_helper_base.h"

class FeedbackHelper : public zorva::FeedbackHelperBase {
 public:
  static constexpr int kMaxPictures = 3;
  // The option values, in the order of the form's rows; the English texts are the keys of the
  // shown texts too.
  static const std::vector<std::string> kFeedbackOptions;

  // Made on first use and never freed.
  static FeedbackHelper* shared();

  std::string getAddPictureButtonXml() override;
  uint8_t getBgOpacity() override;
  std::string getDialogXml() override;
  std::string getDialogItemXml() override;
  std::vector<std::string> getLSTROptions() override;
  const std::vector<std::string>& getOptions() override;
  std::string getPictureItemXml() override;
  std::string getOtherInfor() override;
  std::string getValueProperties() override;
  std::string getStatusProperties() override;
  std::string getTimeProperties() override;
  int isAdsRemoved() override;
  int isSubscriptionActive() override;
  void showErrorNoOption() override;
  void showErrorNoPermission() override;
  void showErrorNoEmail() override;
  void showThanks() override;
  // The deployment's file-service key.
  std::string getApiKey() override;
  std::string getToken() override;
  std::string getFirstInstallVersion() override;
  void showLoadingLayer(bool show) override;

 private:
  FeedbackHelper();
};
