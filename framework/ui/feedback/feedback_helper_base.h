#pragma once
// What the framework's feedback form and rate-us dialog ask of the game: the layouts and option
// texts to use, the facts about the device and the player that travel with a message, the file
// service's API key, and how errors, thanks and the loading state are shown. The game answers
// with its own helper.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorva {

class FeedbackHelperBase {
 public:
  virtual ~FeedbackHelperBase() = default;

  // Empty: no pictures can be attached.
  virtual std::string getAddPictureButtonXml() = 0;
  // The dimmed background's opacity, 0-255.
  virtual uint8_t getBgOpacity() = 0;
  virtual std::string getDialogXml() = 0;
  virtual std::string getDialogItemXml() = 0;
  // The option texts shown, in the order of getOptions.
  virtual std::vector<std::string> getLSTROptions() = 0;
  // The option values a message carries.
  virtual const std::vector<std::string>& getOptions() = 0;
  virtual std::string getPictureItemXml() = 0;
  virtual std::string getOtherInfor() = 0;       // "other_infor"
  virtual std::string getValueProperties() = 0;  // "value"
  virtual std::string getStatusProperties() = 0;  // appended to "status"
  virtual std::string getTimeProperties() = 0;   // "time_user"
  virtual int isAdsRemoved() = 0;                // "shield_ad"
  virtual int isSubscriptionActive() = 0;        // "subscribe"
  virtual void showErrorNoOption() = 0;
  virtual void showErrorNoPermission() = 0;
  virtual void showErrorNoEmail() = 0;
  virtual void showThanks() = 0;
  // Part of the token request's signature; a secret, never logged.
  virtual std::string getApiKey() = 0;
  virtual std::string getToken() = 0;
  virtual std::string getFirstInstallVersion() = 0;  // "installversion"
  // True shows a blocking loading overlay, false removes it.
  virtual void showLoadingLayer(bool show) = 0;
  // Parameters of the form's layouts.
  virtual nlohmann::json getSkinConfig() { return nullptr; }
  virtual int getMaxAttachedPictureCount() { return maxAttachedPictureCount; }

 protected:
  int maxAttachedPictureCount = 0;
};

}  // namespace zorva
