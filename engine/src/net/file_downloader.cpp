#include "engine/net/file_downloader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "curl_common.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/platform/file_system.h"

namespace engine::net {

namespace fs = std::filesystem;

namespace {

// One download from start to finish. The transfer fields belong to the downloader's thread;
// the progress figures are read on the GL thread.
struct Item {
  std::shared_ptr<DownloadTask> task;
  std::string tempPath;
  CURL* easy = nullptr;
  std::FILE* file = nullptr;
  int64_t maxBytes = 0;
  int64_t written = 0;
  bool tooLarge = false;
  int writeErrno = 0;
  bool writeFailed = false;
  char error[CURL_ERROR_SIZE] = {0};
  std::atomic<int64_t> received{0};
  std::atomic<int64_t> total{0};
  std::atomic<bool> progressQueued{false};
};

size_t onData(char* ptr, size_t size, size_t count, void* user) {
  auto* item = static_cast<Item*>(user);
  size_t n = size * count;
  if (static_cast<int64_t>(n) > item->maxBytes - item->written) {
    item->tooLarge = true;
    return 0;
  }
  if (std::fwrite(ptr, 1, n, item->file) != n) {
    item->writeFailed = true;
    item->writeErrno = errno;
    return 0;
  }
  item->written += static_cast<int64_t>(n);
  return n;
}

}  // namespace

struct FileDownloader::Impl : std::enable_shared_from_this<FileDownloader::Impl> {
  DownloaderHints hints;
  FileDownloader* owner = nullptr;
  // Checked by every handler call on the GL thread; cleared by the destructor there.
  bool alive = true;

  std::mutex mutex;
  std::deque<std::shared_ptr<Item>> waiting;
  std::set<std::string> busyPaths;
  bool stopping = false;

  // The downloader's thread only.
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<Item>> active;
  std::thread thread;

  void run();
  void start(const std::shared_ptr<Item>& item);
  void finish(const std::shared_ptr<Item>& item, CURLcode code);
  void release(const std::shared_ptr<Item>& item);
  void cancelAll();

  void postProgress(const std::shared_ptr<Item>& item);
  // What libcurl's progress calls get: lives as long as the item's transfer.
  struct ProgressContext {
    Impl* impl;
    std::shared_ptr<Item> item;
  };
  static int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t);
  void postSuccess(const std::shared_ptr<DownloadTask>& task);
  void postError(const std::shared_ptr<DownloadTask>& task, int code, int internal, std::string text);
};

FileDownloader::FileDownloader() : FileDownloader(DownloaderHints{}) {}

FileDownloader::FileDownloader(const DownloaderHints& hints) : impl_(std::make_shared<Impl>()) {
  impl_->hints = hints;
  impl_->hints.maxConcurrentTasks = std::max(1, hints.maxConcurrentTasks);
  impl_->hints.timeoutSeconds = std::max(0, hints.timeoutSeconds);
  if (impl_->hints.tempSuffix.empty()) impl_->hints.tempSuffix = ".tmp";
  if (impl_->hints.maxFileBytes <= 0) impl_->hints.maxFileBytes = DownloaderHints{}.maxFileBytes;
  impl_->owner = this;
  if (!detail::ensureCurl()) log("[Download] libcurl failed to initialise");
  impl_->multi = curl_multi_init();
  if (impl_->multi) {
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl] { impl->run(); });
  } else {
    log("[Download] cannot start the downloader");
  }
}

FileDownloader::~FileDownloader() {
  impl_->alive = false;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  if (impl_->multi) curl_multi_wakeup(impl_->multi);
  if (impl_->thread.joinable()) impl_->thread.join();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  impl_->multi = nullptr;
}

std::shared_ptr<const DownloadTask> FileDownloader::download(const std::string& url, const std::string& storagePath,
                                                             const std::string& identifier) {
  auto task = std::make_shared<DownloadTask>();
  task->identifier = identifier;
  task->requestURL = url;
  task->storagePath = storagePath;
  if (url.empty() || storagePath.empty() || !impl_->multi) {
    log("[Download] refused a task without address or storage path");
    impl_->postError(task, kDownloadErrorInvalid, 0, "invalid download task");
    return task;
  }
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->busyPaths.insert(storagePath).second) {
      log("[Download] %s refused: its file is already downloading", detail::urlForLog(url).c_str());
      impl_->postError(task, kDownloadErrorInvalid, 0, "already downloading to this path");
      return task;
    }
    auto item = std::make_shared<Item>();
    item->task = task;
    item->tempPath = storagePath + impl_->hints.tempSuffix;
    item->maxBytes = impl_->hints.maxFileBytes;
    impl_->waiting.push_back(std::move(item));
  }
  curl_multi_wakeup(impl_->multi);
  return task;
}

void FileDownloader::Impl::run() {
  while (true) {
    std::vector<std::shared_ptr<Item>> starting;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) break;
      while (!waiting.empty() &&
             active.size() + starting.size() < static_cast<size_t>(hints.maxConcurrentTasks)) {
        starting.push_back(std::move(waiting.front()));
        waiting.pop_front();
      }
    }
    for (auto& item : starting) start(item);

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = std::find_if(active.begin(), active.end(),
                             [&](const std::shared_ptr<Item>& i) { return i->easy == msg->easy_handle; });
      if (it == active.end()) continue;
      std::shared_ptr<Item> item = *it;
      active.erase(it);
      finish(item, msg->data.result);
    }
    // Bounded wait; download() and the destructor wake it early.
    curl_multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  cancelAll();
}

int FileDownloader::Impl::onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* ctx = static_cast<ProgressContext*>(user);
  Item& item = *ctx->item;
  if (dlnow != item.received.load() || dltotal != item.total.load()) {
    item.received.store(dlnow);
    item.total.store(dltotal);
    ctx->impl->postProgress(ctx->item);
  }
  return 0;
}

void FileDownloader::Impl::start(const std::shared_ptr<Item>& item) {
  const DownloadTask& task = *item->task;
  std::error_code ec;
  fs::path parent = fs::path(task.storagePath).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  item->file = ec ? nullptr : std::fopen(item->tempPath.c_str(), "wb");
  if (!item->file) {
    int err = ec ? ec.value() : errno;
    log("[Download] %s failed: cannot write the temporary file", detail::urlForLog(task.requestURL).c_str());
    release(item);
    postError(item->task, kDownloadErrorFile, err, "cannot write " + item->tempPath);
    return;
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    std::fclose(item->file);
    item->file = nullptr;
    fs::remove(item->tempPath, ec);
    release(item);
    postError(item->task, kDownloadErrorNetwork, 0, "cannot start a transfer");
    return;
  }
  item->easy = easy;
  // The context lives as long as the item's transfer: freed with the item in finish().
  auto* ctx = new ProgressContext{this, item};
  detail::applyCommonOptions(easy);
  curl_easy_setopt(easy, CURLOPT_URL, task.requestURL.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, item->error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, item.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, ctx);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(ctx));
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(item->maxBytes));
  if (hints.timeoutSeconds > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(hints.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(hints.timeoutSeconds));
  }
  curl_multi_add_handle(multi, easy);
  active.push_back(item);
}

void FileDownloader::Impl::release(const std::shared_ptr<Item>& item) {
  if (item->easy) {
    char* context = nullptr;
    curl_easy_getinfo(item->easy, CURLINFO_PRIVATE, &context);
    curl_multi_remove_handle(multi, item->easy);
    curl_easy_cleanup(item->easy);
    item->easy = nullptr;
    delete reinterpret_cast<ProgressContext*>(context);
  }
  std::lock_guard<std::mutex> lock(mutex);
  busyPaths.erase(item->task->storagePath);
}

void FileDownloader::Impl::finish(const std::shared_ptr<Item>& item, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(item->easy, CURLINFO_RESPONSE_CODE, &status);
  std::string curlError = item->error[0] ? item->error : curl_easy_strerror(code);
  const DownloadTask& task = *item->task;
  const std::string where = detail::urlForLog(task.requestURL);

  bool closeFailed = false;
  if (item->file) {
    closeFailed = std::fflush(item->file) != 0;
    if (closeFailed && !item->writeErrno) item->writeErrno = errno;
    closeFailed = (std::fclose(item->file) != 0) || closeFailed;
    item->file = nullptr;
  }
  release(item);

  int errorCode = 0;
  int internal = 0;
  std::string text;
  if (item->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    errorCode = kDownloadErrorTooLarge;
    text = "file exceeds " + std::to_string(item->maxBytes) + " bytes";
  } else if (item->writeFailed || closeFailed) {
    errorCode = kDownloadErrorFile;
    internal = item->writeErrno;
    text = "cannot write " + item->tempPath;
  } else if (code != CURLE_OK) {
    errorCode = kDownloadErrorNetwork;
    internal = static_cast<int>(code);
    text = curlError;
  } else if (status < 200 || status >= 300) {
    errorCode = kDownloadErrorHttpStatus;
    internal = static_cast<int>(status);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "HTTP status %d", static_cast<int>(status));
    text = buffer;
  }

  std::error_code ec;
  // Synced before the rename: a power cut never leaves a cut-short file under the final name.
  if (!errorCode && !FileSystem::replaceFile(item->tempPath, task.storagePath)) {
    errorCode = kDownloadErrorFile;
    internal = errno;
    text = "cannot move the download to " + task.storagePath;
  }
  if (errorCode) {
    fs::remove(item->tempPath, ec);
    log("[Download] GET %s failed (status %ld): %s", where.c_str(), status, text.c_str());
    postError(item->task, errorCode, internal, std::move(text));
    return;
  }
  // The last progress report covers the whole file.
  item->received.store(item->written);
  item->total.store(std::max(item->total.load(), item->written));
  postProgress(item);
  postSuccess(item->task);
}

void FileDownloader::Impl::cancelAll() {
  std::error_code ec;
  for (auto& item : active) {
    if (item->file) std::fclose(item->file);
    item->file = nullptr;
    fs::remove(item->tempPath, ec);
    release(item);
  }
  active.clear();
  std::lock_guard<std::mutex> lock(mutex);
  waiting.clear();
  busyPaths.clear();
}

void FileDownloader::Impl::postProgress(const std::shared_ptr<Item>& item) {
  // At most one progress report per task waits in the queue; it reads the latest figures.
  if (item->progressQueued.exchange(true)) return;
  std::shared_ptr<Impl> self = shared_from_this();
  MainThreadQueue::shared().post([self, item] {
    item->progressQueued.store(false);
    if (!self->alive) return;
    auto handler = self->owner->onTaskProgress;
    if (handler) handler(*item->task, item->received.load(), item->total.load());
  });
}

void FileDownloader::Impl::postSuccess(const std::shared_ptr<DownloadTask>& task) {
  std::shared_ptr<Impl> self = shared_from_this();
  MainThreadQueue::shared().post([self, task] {
    if (!self->alive) return;
    auto handler = self->owner->onFileTaskSuccess;
    if (handler) handler(*task);
  });
}

void FileDownloader::Impl::postError(const std::shared_ptr<DownloadTask>& task, int code, int internal,
                                     std::string text) {
  std::shared_ptr<Impl> self = shared_from_this();
  MainThreadQueue::shared().post([self, task, code, internal, text = std::move(text)] {
    if (!self->alive) return;
    auto handler = self->owner->onTaskError;
    if (handler) handler(*task, code, internal, text);
  });
}

}  // namespace engine::net
