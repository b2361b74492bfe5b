#include "framework/services/cache/url_image_loader.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/net/file_downloader.h"
#include "engine/platform/file_system.h"
#include "engine/render/image.h"
#include "framework/services/cache/file_cache.h"
#include "framework/services/net/download_address.h"
#include "framework/services/util/relative_path.h"
#include "framework/services/util/digest.h"

namespace zorva {

namespace {

bool decodesAsPicture(const std::string& path) {
  auto* image = new engine::Image();
  const bool ok = image->initWithImageFile(path);
  image->release();
  return ok;
}

}  // namespace

UrlImageLoader* UrlImageLoader::getInstance() {
  static UrlImageLoader* loader = new UrlImageLoader();
  return loader;
}

UrlImageLoader::UrlImageLoader() : downloader_(std::make_unique<engine::net::FileDownloader>()) {
  downloader_->onFileTaskSuccess = [this](const engine::net::DownloadTask& task) { onDownloaded(task); };
  downloader_->onTaskError = [this](const engine::net::DownloadTask& task, int, int, const std::string&) {
    onFailed(task);
  };
}

void UrlImageLoader::setBuiltinCache(const std::string& prefix, const std::string& folder) {
  builtinPrefix_ = prefix;
  builtinFolder_ = folder;
}

void UrlImageLoader::setBuiltinCacheCallback(BuiltinCacheCallback fn) { builtinCallback_ = std::move(fn); }

std::string UrlImageLoader::getBuiltinFile(const std::string& url) const {
  if (builtinCallback_) {
    std::string path = builtinCallback_(url);
    if (!path.empty()) return path;
  }
  if (builtinPrefix_.empty() || url.rfind(builtinPrefix_, 0) != 0) return {};
  const std::string rest = url.substr(builtinPrefix_.size());
  if (!isSafeRelativePath(rest)) {
    engine::log("[UrlImage] %s leaves the built-in folder; ignored", addressForLog(url).c_str());
    return {};
  }
  const std::string path = builtinFolder_ + rest;
  return engine::FileSystem::getInstance()->fileExists(path) ? path : std::string();
}

void UrlImageLoader::loadUrl(const std::string& url, Callback callback) {
  if (!callback) callback = [](bool, const std::string&) {};
  if (url.empty()) {
    callback(false, "");
    return;
  }
  const std::string builtin = getBuiltinFile(url);
  if (!builtin.empty()) {
    callback(true, builtin);
    return;
  }
  FileCache* cache = FileCache::getImages();
  const std::string name = computeMD5Hex(url);
  if (name.empty()) {
    engine::log("[UrlImage] cannot name the cache file of %s", addressForLog(url).c_str());
    callback(false, "");
    return;
  }
  if (cache->isExists(name)) {
    callback(true, cache->getFullName(name));
    return;
  }
  for (RunningTask& running : tasks_) {
    if (running.task->requestURL == url) {
      running.callbacks.push_back(std::move(callback));
      return;
    }
  }
  if (!isAllowedDownloadAddress(url)) {
    engine::log("[UrlImage] refused %s: pictures are fetched over https only", addressForLog(url).c_str());
    callback(false, "");
    return;
  }
  RunningTask running;
  running.task = downloader_->download(url, cache->getFullName(name));
  running.callbacks.push_back(std::move(callback));
  tasks_.push_back(std::move(running));
}

bool UrlImageLoader::takeTask(const std::string& url, RunningTask& out) {
  auto it = std::find_if(tasks_.begin(), tasks_.end(),
                         [&](const RunningTask& t) { return t.task->requestURL == url; });
  if (it == tasks_.end()) return false;
  out = std::move(*it);
  tasks_.erase(it);
  return true;
}

void UrlImageLoader::onDownloaded(const engine::net::DownloadTask& task) {
  // Off the list before anyone is told, so a callback that asks again starts afresh.
  RunningTask done;
  if (!takeTask(task.requestURL, done)) return;
  bool ok = decodesAsPicture(task.storagePath);
  if (!ok) {
    engine::FileSystem::getInstance()->removeFile(task.storagePath);
    engine::log("[UrlImage] %s did not give a picture; discarded", addressForLog(task.requestURL).c_str());
  } else {
    FileCache::getImages()->checkQuota();
  }
  const std::string path = ok ? task.storagePath : std::string();
  for (Callback& callback : done.callbacks) callback(ok, path);
}

void UrlImageLoader::onFailed(const engine::net::DownloadTask& task) {
  RunningTask done;
  if (!takeTask(task.requestURL, done)) return;
  for (Callback& callback : done.callbacks) callback(false, "");
}

}  // namespace zorva
