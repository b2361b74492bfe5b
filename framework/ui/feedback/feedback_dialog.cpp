#include "framework/ui/feedback/feedback_dialog.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/events/event.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/platform/file_system.h"
#include "engine/text/label.h"
#include "engine/ui/check_box.h"
#include "engine/ui/list_view.h"
#include "framework/services/config/deployment.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/digest.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/feedback/feedback_helper_base.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/widgets/picture_preview.h"
#include "platform/mellix/image_pick.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace zorva {

using json = nlohmann::json;

namespace {

// The thumbnails and the rows are widgets of their own: their layouts are built inside them and
// centred, and they take the layout's size.
engine::Node* buildCentred(engine::ui::Widget* holder, const std::string& file, const json& params) {
  engine::Node* layout = makeNodeWithXml(holder, file, params);
  if (!layout) return nullptr;
  const engine::Size size = layout->getContentSize();
  holder->setContentSize(size);
  layout->setAnchorPoint({0.5f, 0.5f});
  layout->setPosition(size.width / 2, size.height / 2);
  return layout;
}

// "data"."url" when "data" is an object holding a text "url", else "".
std::string dataUrl(const json& reply) {
  const json* data = findMember(reply, "data");
  if (!data || !data->is_object()) return {};
  const json* url = findMember(*data, "url");
  return url && url->is_string() ? url->get<std::string>() : std::string();
}

// Whether the path lies inside the folder once "." and ".." are resolved.
bool insideFolder(const std::string& path, const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  const std::filesystem::path rel = file.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

// ---- reply readers

FileTokenReply readFileTokenReply(const std::string& body) {
  FileTokenReply out;
  const json reply = parseJson(body);
  const json* data = findMember(reply, "data");
  if (!data || !data->is_object()) return out;
  const json* token = findMember(*data, "token");
  if (!token) return out;
  out.ok = true;
  if (token->is_string()) out.token = token->get<std::string>();
  return out;
}

PreUploadReply readPreUploadReply(const std::string& body) {
  PreUploadReply out;
  const json reply = parseJson(body);
  const json* ret = findMember(reply, "ret");
  if (!ret) return out;
  if (ret->is_number_integer() && asInt64(*ret, 0) == FeedbackDialog::kNotStoredYet) return out;
  out.needsUpload = false;
  out.url = dataUrl(reply);
  return out;
}

std::optional<std::string> readUploadReply(const std::string& body) {
  const json reply = parseJson(body);
  if (!findMember(reply, "data")) return std::nullopt;
  return dataUrl(reply);
}

bool isValidFeedbackEmail(const std::string& email) {
  if (email.empty() || email.size() > FeedbackDialog::kMaxEmailBytes) return false;
  static const std::regex pattern(
      R"(^[\w!#$%&'*+/=?^_`{|}~-]+(?:\.[\w!#$%&'*+/=?^_`{|}~-]+)*@(?:[\w](?:[\w-]*[\w])?\.)+[\w](?:[\w-]*[\w])?)",
      std::regex::ECMAScript);
  return std::regex_match(email, pattern);
}

// ---- rows and thumbnails

bool FeedbackItem::init(const std::string& file, const json& params, const std::string& value, const std::string& text) {
  if (!Widget::init()) return false;
  value_ = value;
  engine::Node* layout = buildCentred(this, file, params);
  if (!layout) return false;
  if (auto* label = findChildById<engine::Label>(layout, "label_text")) label->setString(text);
  check_ = findChildById<engine::ui::CheckBox>(layout, "check_box");
  if (auto* button = findChildById<FlatButton>(layout, "btn_item")) {
    button->setCallBack([this] {
      if (check_) check_->setSelected(!check_->isSelected());
    });
  }
  return true;
}

bool FeedbackItem::isSelected() const { return check_ && check_->isSelected(); }

bool PictureItem::init(const std::string& file, const std::string& path) {
  if (!Widget::init()) return false;
  path_ = path;
  content_ = buildCentred(this, file, json{{"pic_src", path}});
  if (!content_) return false;
  if (auto* remove = findChildById<FlatButton>(content_, "delete_btn")) {
    remove->setCallBack([this] {
      if (action) action(0);
    });
  }
  if (auto* root = dynamic_cast<FlatButton*>(content_)) root->setCallBack([this] { previewPicture(); });
  return true;
}

void PictureItem::previewPicture() { show<PictureView>(path_); }

// ---- the form

FeedbackDialog::~FeedbackDialog() {
  for (PictureItem* item : pictures_) item->release();
}

bool FeedbackDialog::init(FeedbackHelperBase* helper) {
  helper_ = helper;
  if (!helper_) {
    engine::log("[Feedback] the form needs a helper");
    return false;
  }
  return DialogBase::init(0);
}

std::string FeedbackDialog::pickerFolder() {
  return engine::FileSystem::getInstance()->writableFolder() + kPickerFolder;
}

void FeedbackDialog::makeContent() {
  bgOpacity = helper_->getBgOpacity();
  const json params = helper_->getSkinConfig();
  content = makeNodeWithXml(nullptr, helper_->getDialogXml(), params);
  if (!content) {
    engine::log("[Feedback] the form's layout cannot be built");
    return;
  }
  // The rows live in the option list; without it the form has no options to tick.
  if (auto* list = findChildById<engine::ui::ListView>(content, "list")) {
    const std::vector<std::string>& options = helper_->getOptions();
    const std::vector<std::string> texts = helper_->getLSTROptions();
    for (size_t i = 0; i < options.size(); ++i) {
      auto* row = zorva::create<FeedbackItem>(helper_->getDialogItemXml(), params, options[i],
                                              i < texts.size() ? texts[i] : options[i]);
      if (!row) continue;
      list->pushBackItem(row);
      optionRows_.push_back(row);
    }
    list->setScrollBarEnabled(optionRows_.size() >= 5);
  }
  pictureList_ = findChildById<engine::ui::ListView>(content, "pic_list");
  if (pictureList_) pictureList_->setScrollBarEnabled(false);
  setAddPictureBtnVisible(true);

  if (auto* closeButton = findChildById<FlatButton>(content, "btn_close")) closeButton->setCallBack([this] { close(); });
  emailBox_ = findChildById<engine::ui::EditBox>(content, "edit_email");
  if (emailBox_) emailBox_->setDelegate(this);
  if (auto* clear = findChildById<FlatButton>(content, "btn_clear")) {
    clearButton_ = clear;
    clear->setVisible(false);
    clear->setCallBack([this] {
      if (emailBox_) emailBox_->setText("");
      if (clearButton_) clearButton_->setVisible(false);
    });
  }
  if (auto* submitButton = findChildById<FlatButton>(content, "btn_submit"))
    submitButton->setCallBack([this] { submit(); });
  Stats::onEvent("Feedback_dialog_show");
}

void FeedbackDialog::onEnter() {
  DialogBase::onEnter();
  pickerListener_ = getEventDispatcher()->addCustomListener(kImagePickerEvent, [this](engine::EventCustom* event) {
    const auto* result = static_cast<const ImagePickResult*>(event->getUserData());
    if (result) onPicked(result->path, result->status);
  });
}

void FeedbackDialog::onExit() {
  DialogBase::onExit();
  clearCachedPictures();
  // Only this form's listener goes: another screen may be waiting for a picture too.
  if (pickerListener_) getEventDispatcher()->removeListener(pickerListener_);
  pickerListener_ = nullptr;
}

void FeedbackDialog::setAddPictureBtnVisible(bool visible) {
  if (!visible) {
    if (addPictureButton_ && pictureList_) {
      const ssize_t index = pictureList_->getIndex(dynamic_cast<engine::ui::Widget*>(addPictureButton_));
      if (index >= 0) pictureList_->removeItem(index);
    }
    addPictureButton_ = nullptr;
    return;
  }
  if (addPictureButton_) return;
  const std::string file = helper_->getAddPictureButtonXml();
  if (file.empty()) return;
  engine::Node* node = makeNodeWithXml(nullptr, file, nullptr);
  auto* button = dynamic_cast<FlatButton*>(node);
  if (!button) {
    engine::log("[Feedback] the add-picture layout is not a button: %s", file.c_str());
    return;
  }
  button->setCallBack([] { mellix::pickImage(); });
  addPictureButton_ = button;
  if (pictureList_) pictureList_->pushBackItem(button);
}

void FeedbackDialog::setPictureScroll() {
  if (pictureList_) pictureList_->setScrollBarEnabled(static_cast<int>(pictures_.size()) >= kPictureScrollCount);
}

void FeedbackDialog::onPicked(const std::string& path, int code) {
  if (code == 2) {
    helper_->showErrorNoPermission();
    return;
  }
  if (code != 0) return;
  const int max = helper_->getMaxAttachedPictureCount();
  if (static_cast<int>(pictures_.size()) >= max) return;
  // The path comes from outside: only the picker's own copies are taken (and later deleted).
  if (!insideFolder(path, pickerFolder())) {
    engine::log("[Feedback] picture refused: not in the picker's folder");
    return;
  }
  const long size = engine::FileSystem::getInstance()->fileSize(path);
  if (size <= 0) {
    engine::log("[Feedback] picture refused: missing or empty");
    return;
  }
  cachedFiles_.push_back(path);
  if (size > kMaxPictureBytes) {
    engine::log("[Feedback] picture refused: %ld bytes (at most %ld)", size, kMaxPictureBytes);
    return;
  }
  auto* item = zorva::create<PictureItem>(helper_->getPictureItemXml(), path);
  if (!item) {
    engine::log("[Feedback] the picture layout cannot be built");
    return;
  }
  item->retain();
  item->action = [this, item](int what) {
    if (what == 0) removePicture(item);
  };
  pictures_.push_back(item);
  if (static_cast<int>(pictures_.size()) == max) setAddPictureBtnVisible(false);
  setPictureScroll();
  if (pictureList_) {
    pictureList_->insertItem(item, 0);
    pictureList_->doLayout();
  }
}

void FeedbackDialog::removePicture(PictureItem* item) {
  const auto it = std::find(pictures_.begin(), pictures_.end(), item);
  if (it == pictures_.end()) return;
  pictures_.erase(it);
  if (static_cast<int>(pictures_.size()) < helper_->getMaxAttachedPictureCount()) setAddPictureBtnVisible(true);
  setPictureScroll();
  if (pictureList_) {
    const ssize_t index = pictureList_->getIndex(item);
    if (index >= 0) pictureList_->removeItem(index);
  }
  item->release();
}

void FeedbackDialog::clearCachedPictures() {
  const std::string folder = pickerFolder();
  engine::FileSystem* fs = engine::FileSystem::getInstance();
  for (const std::string& path : cachedFiles_) {
    if (!insideFolder(path, folder)) continue;
    if (fs->fileExists(path)) fs->removeFile(path);
  }
  cachedFiles_.clear();
}

void FeedbackDialog::editBoxTextChanged(engine::ui::EditBox*, const std::string& text) {
  if (clearButton_) clearButton_->setVisible(!text.empty());
}

void FeedbackDialog::editBoxReturn(engine::ui::EditBox*) {}

void FeedbackDialog::close() {
  engine::RefPtr<FeedbackDialog> keep(this);
  notifyCallback(kResultClosed);
  Stats::onEvent("Feedback_dialog_close");
  dismiss();
}

void FeedbackDialog::submit() {
  std::vector<std::string> chosen;
  for (FeedbackItem* row : optionRows_)
    if (row->isSelected()) chosen.push_back(row->getValue());
  if (chosen.empty()) {
    helper_->showErrorNoOption();
    return;
  }
  const std::string email = emailBox_ ? emailBox_->getText() : std::string();
  if (!isValidFeedbackEmail(email)) {
    helper_->showErrorNoEmail();
  } else {
    auto* contentBox = content ? findChildById<engine::ui::EditBox>(content, "edit_content") : nullptr;
    std::string text = contentBox ? contentBox->getText() : std::string();
    message_ = generateFeedbackMessage(helper_, chosen, text, email);
    if (pictures_.empty()) {
      postMessage();
    } else {
      engine::RefPtr<FeedbackDialog> keep(this);
      getToken([keep](bool ok, const std::string& body) { keep->onTokenReply(ok, body); });
    }
    helper_->showLoadingLayer(true);
  }
  Stats::onEvent("Feedback_dialog_submit");
}

void FeedbackDialog::getToken(Callback callback) { POST(kGetTokenUrl(), tokenRequest(helper_), std::move(callback)); }

void FeedbackDialog::onTokenReply(bool ok, const std::string& body) {
  const FileTokenReply reply = ok ? readFileTokenReply(body) : FileTokenReply{};
  if (!reply.ok) {
    engine::log("[Feedback] no file token (%s)", ok ? "reply without token" : "request failed");
    helper_->showLoadingLayer(false);
    return;
  }
  if (reply.token) fileToken_ = *reply.token;
  engine::RefPtr<FeedbackDialog> keep(this);
  uploadImages([keep](bool done) {
    if (!done) {
      keep->helper_->showLoadingLayer(false);
      return;
    }
    std::string urls;
    for (PictureItem* item : keep->pictures_) {
      if (!urls.empty()) urls += ";";
      const auto it = keep->uploaded_.find(item->getPath());
      if (it != keep->uploaded_.end()) urls += it->second;
    }
    keep->message_["url"] = urls;
    keep->postMessage();
  });
}

void FeedbackDialog::uploadImages(std::function<void(bool)> done) {
  uploadQueue_.clear();
  for (PictureItem* item : pictures_)
    if (!uploaded_.count(item->getPath())) uploadQueue_.push_back(item->getPath());
  preUploadImages(std::move(done));
}

void FeedbackDialog::preUploadImages(std::function<void(bool)> done) {
  scheduleOnce(
      [this, done = std::move(done)](float) {
        if (uploadQueue_.empty()) {
          done(true);
          return;
        }
        const std::string path = uploadQueue_.front();
        uploadQueue_.pop_front();
        const engine::Data bytes = engine::FileSystem::getInstance()->readData(path);
        if (bytes.size() == 0 || static_cast<long>(bytes.size()) > kMaxPictureBytes) {
          engine::log("[Feedback] picture unreadable or too large now; upload stopped");
          done(false);
          return;
        }
        const std::string file = bytes.text();
        const json request = {{"md5", computeMD5Hex(file)}, {"access", "2"}, {"token", fileToken_}};
        engine::RefPtr<FeedbackDialog> keep(this);
        POST(kPreUploadFileUrl(), request, [keep, path, done](bool ok, const std::string& body) {
          const PreUploadReply reply = readPreUploadReply(body);
          if (reply.needsUpload) {
            keep->uploadNext(path, done);
          } else if (!ok) {
            engine::log("[Feedback] pre-upload failed");
            done(false);
          } else {
            keep->afterAddress(path, reply.url, done);
          }
        });
      },
      0.1f, "uploadImage");
}

void FeedbackDialog::uploadNext(const std::string& path, std::function<void(bool)> done) {
  engine::RefPtr<FeedbackDialog> keep(this);
  NetworkUtils::UPLOAD(kUploadFileUrl(), {"file", path}, {{"token", fileToken_}, {"access", "2"}},
                       [keep, path, done](bool ok, const std::string& body) {
                         const std::optional<std::string> url = ok ? readUploadReply(body) : std::nullopt;
                         if (!url) {
                           engine::log("[Feedback] upload failed");
                           done(false);
                           return;
                         }
                         keep->afterAddress(path, *url, done);
                       });
}

void FeedbackDialog::afterAddress(const std::string& path, const std::string& url, std::function<void(bool)> done) {
  uploaded_[path] = url;
  if (uploadQueue_.empty())
    done(true);
  else
    preUploadImages(std::move(done));
}

void FeedbackDialog::postMessage() {
  engine::RefPtr<FeedbackDialog> keep(this);
  POST(kFeedbackUrl(), message_, [keep](bool ok, const std::string&) {
    keep->helper_->showLoadingLayer(false);
    if (!ok) {
      engine::log("[Feedback] the message was not accepted");
      return;
    }
    keep->helper_->showThanks();
    keep->notifyCallback(kResultSent);
    keep->dismiss();
    Stats::onEvent("Feedback_dialog_submit_success");
  });
}

}  // namespace zorva
