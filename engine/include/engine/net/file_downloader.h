#pragma once
// Downloads files over HTTP(S) with libcurl on a thread of the downloader's own.
//
// A download is written to storagePath + tempSuffix (parent folders are made), synced and
// renamed over storagePath only when the reply was a whole 2xx body, so a failed download (or
// a power cut) never replaces a previous good file. Any other status fails with the text
// "HTTP status %d"; transport failures carry libcurl's text. Progress, success and error
// handlers run on the GL thread, through the main-thread queue. Destroying the downloader
// cancels its tasks without calling any handler and removes their temporary files.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine::net {

struct DownloadTask {
  std::string identifier;
  std::string requestURL;
  std::string storagePath;
};

struct DownloaderHints {
  // Transfers running at once; more tasks wait their turn in order.
  int maxConcurrentTasks = 4;
  // Limits connecting, and how long a transfer may go without receiving a byte.
  int timeoutSeconds = 45;
  std::string tempSuffix = ".tmp";
  // A file larger than this fails the download (and is not kept).
  int64_t maxFileBytes = int64_t{256} << 20;
};

// errorCode values given to onTaskError.
enum DownloadError : int {
  kDownloadErrorNetwork = 1,     // errorCodeInternal: the libcurl code
  kDownloadErrorHttpStatus = 2,  // errorCodeInternal: the status
  kDownloadErrorFile = 3,        // errorCodeInternal: errno where known
  kDownloadErrorInvalid = 4,     // empty address or path, or that path is already downloading
  kDownloadErrorTooLarge = 5,    // errorCodeInternal: 0
};

class FileDownloader {
 public:
  FileDownloader();
  explicit FileDownloader(const DownloaderHints& hints);
  ~FileDownloader();
  FileDownloader(const FileDownloader&) = delete;
  FileDownloader& operator=(const FileDownloader&) = delete;

  // Starts (or queues) a GET of url into storagePath. Call on the GL thread.
  std::shared_ptr<const DownloadTask> download(const std::string& url, const std::string& storagePath,
                                               const std::string& identifier = "");

  // Set on the GL thread before downloading; called on the GL thread.
  std::function<void(const DownloadTask&)> onFileTaskSuccess;
  std::function<void(const DownloadTask&, int errorCode, int errorCodeInternal, const std::string& errorText)>
      onTaskError;
  // total is 0 while the size is not known. The last call before success reports the whole file.
  std::function<void(const DownloadTask&, int64_t received, int64_t total)> onTaskProgress;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine::net
