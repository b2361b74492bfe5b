#pragma once
// The feedback form: the player ticks reasons, types an e-mail address and a message, may attach
// pictures from the gallery, and submits. Pictures go first to the file service (a token, a check
// by MD5 whether the file is stored already, an upload), and their addresses travel in the
// message. Everything that belongs to the game (layouts, option texts, the facts a message
// carries, toasts, the loading overlay) comes from the helper.
//
// What every message to the feedback service carries, and the small HTTP layer that posts a
// message and the file service's requests, are the form's static functions: the rate-us dialog
// sends its comments through them too.
//
// A message is one JSON object (see generateFeedbackMessage) signed with the MD5 of its time and
// the deployment's signing key; the file service's token request is signed with the MD5 of the
// app-instance id, the service's API key and the package name. Keys are never logged.
//
// Pictures: the Java side copies a picked picture into the picker's folder (kPickerFolder in the
// writable folder) and reports its path. A path outside that folder, a file that is missing or
// larger than kMaxPictureBytes is refused with a log line; on exit the form deletes the pictures
// it was given, and only those inside the picker's folder. GL thread only.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/edit_box.h"
#include "engine/ui/widget.h"
#include "framework/ui/dialog/dialog_base.h"

namespace engine {
class CustomListener;
}
namespace engine::net {
class HttpRequest;
}
namespace engine::ui {
class CheckBox;
class ListView;
}  // namespace engine::ui

namespace zorva {

class FeedbackHelperBase;

// One option row: its value is sent when the row is ticked.
class FeedbackItem : public engine::ui::Widget {
 public:
  std::string typeName() const override { return "FeedbackItem"; }
  // The row's layout built inside it, "label_text" showing the text, "btn_item" toggling
  // "check_box". False when the layout cannot be built.
  bool init(const std::string& file, const nlohmann::json& params, const std::string& value, const std::string& text);
  bool isSelected() const;
  const std::string& getValue() const { return value_; }

 private:
  using engine::ui::Widget::init;
  std::string value_;
  engine::ui::CheckBox* check_ = nullptr;  // inside the layout
};

// One attached picture's thumbnail. Its action with 0 asks the form to remove it.
class PictureItem : public engine::ui::Widget {
 public:
  std::string typeName() const override { return "PictureItem"; }
  // The layout built inside it with "pic_src" = the path; "delete_btn" calls the action with 0,
  // the layout's root button opens the preview. False when the layout cannot be built.
  bool init(const std::string& file, const std::string& path);
  // A full-screen preview of the picture on the popup scene; nothing without a scene.
  void previewPicture();
  const std::string& getPath() const { return path_; }
  engine::Node* getContent() const { return content_; }

  std::function<void(int)> action;

 private:
  using engine::ui::Widget::init;
  std::string path_;
  engine::Node* content_ = nullptr;
};

// What the file service's replies say, read without throwing from any text.
struct FileTokenReply {
  bool ok = false;                   // "data"."token" is present
  std::optional<std::string> token;  // set when that token is a text
};
FileTokenReply readFileTokenReply(const std::string& body);
// The pre-upload reply: the file must be sent when "ret" is missing or 41104 (not stored yet);
// otherwise url is "data"."url" (empty when absent). A body that is not JSON counts as {}.
struct PreUploadReply {
  bool needsUpload = true;
  std::string url;
};
PreUploadReply readPreUploadReply(const std::string& body);
// The upload reply's "data"."url" (empty when "data" holds none); nothing without "data".
std::optional<std::string> readUploadReply(const std::string& body);
// 1 to 100 bytes that match the whole address pattern.
bool isValidFeedbackEmail(const std::string& email);

class FeedbackDialog : public DialogBase, public engine::ui::EditBoxDelegate {
 public:
  using Callback = std::function<void(bool ok, const std::string& body)>;

  // A message's text is cut to this many bytes (whole UTF-8 characters only).
  static constexpr size_t kMaxContentBytes = 990;
  // Connect and read time-outs of the feedback requests, on the shared client.
  static constexpr int kTimeoutSeconds = 15;
  static constexpr size_t kMaxEmailBytes = 100;
  // The folder, inside the writable folder, where the Java side puts picked pictures.
  static constexpr const char* kPickerFolder = "picked_images/";
  // Larger pictures are refused: the file service would not take them and they are read whole.
  static constexpr long kMaxPictureBytes = 10L * 1024 * 1024;
  // The pre-upload "ret" of a file the service does not hold yet.
  static constexpr int kNotStoredYet = 41104;
  // With this many pictures or more the picture list scrolls.
  static constexpr int kPictureScrollCount = 4;
  // Result codes.
  static constexpr int kResultSent = 0;
  static constexpr int kResultClosed = 1;

  ~FeedbackDialog() override;
  std::string typeName() const override { return "FeedbackDialog"; }
  // Stores the helper (not owned, must outlive the dialog) and builds the form.
  bool init(FeedbackHelperBase* helper);
  void makeContent() override;
  void onEnter() override;
  void onExit() override;

  void setAddPictureBtnVisible(bool visible);
  void editBoxTextChanged(engine::ui::EditBox* editBox, const std::string& text) override;
  void editBoxReturn(engine::ui::EditBox* editBox) override;
  // Deletes the pictures received while the dialog lived, those inside the picker's folder only.
  void clearCachedPictures();
  void getToken(Callback callback);
  void uploadImages(std::function<void(bool)> done);
  void preUploadImages(std::function<void(bool)> done);

  // The full path of the picker's folder, ending with '/'.
  static std::string pickerFolder();

  // For tests and the settings screen.
  const std::vector<FeedbackItem*>& getOptionRows() const { return optionRows_; }
  const std::vector<PictureItem*>& getPictures() const { return pictures_; }
  engine::Node* getAddPictureButton() const { return addPictureButton_; }
  const std::map<std::string, std::string>& getUploadedAddresses() const { return uploaded_; }

  // The message for these inputs. Cuts content in place when it is longer than kMaxContentBytes.
  static nlohmann::json generateFeedbackMessage(FeedbackHelperBase* helper, const std::vector<std::string>& options,
                                                std::string& content, const std::string& email);
  // The token request's body for the file service.
  static nlohmann::json tokenRequest(FeedbackHelperBase* helper);

  // Compact JSON (keys in ascending order) with "Content-Type:application/json".
  static void POST(const std::string& url, const nlohmann::json& body, Callback callback);
  // A POST to the full address: a non-empty body goes with "Content-Length:<bytes>" followed by
  // the given header lines; an empty one with no header lines.
  static void rawPost(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                      Callback callback);
  // Sets the time-outs, and makes the request with one "name:value" line per header; the
  // callback hears (false, "") for a transfer that did not complete, else (status == 200, body).
  // The caller owns the returned reference.
  static engine::net::HttpRequest* createRequest(const std::string& url, const std::map<std::string, std::string>& headers,
                                                 Callback callback);

 private:
  using DialogBase::init;
  void onPicked(const std::string& path, int code);
  void removePicture(PictureItem* item);
  void submit();
  void onTokenReply(bool ok, const std::string& body);
  void uploadNext(const std::string& path, std::function<void(bool)> done);
  void afterAddress(const std::string& path, const std::string& url, std::function<void(bool)> done);
  void postMessage();
  void close();
  void setPictureScroll();

  FeedbackHelperBase* helper_ = nullptr;
  std::vector<FeedbackItem*> optionRows_;  // children of the option list
  engine::Node* addPictureButton_ = nullptr;
  engine::ui::ListView* pictureList_ = nullptr;
  engine::ui::EditBox* emailBox_ = nullptr;
  engine::Node* clearButton_ = nullptr;
  std::vector<PictureItem*> pictures_;  // oldest first, retained
  std::vector<std::string> cachedFiles_;
  std::map<std::string, std::string> uploaded_;
  std::deque<std::string> uploadQueue_;
  std::string fileToken_;
  nlohmann::json message_;
  engine::CustomListener* pickerListener_ = nullptr;
};

}  // namespace zorva
