#pragma once
// Fetches pictures from URLs into the picture cache, each URL once: calls for a URL that is
// already downloading wait for that download and are answered together, in the order they came.
// GL thread; every answer comes on the GL thread.
//
// Pictures come over https only. Plain http is taken only for a loopback host (127.0.0.1 or
// localhost) while the deployment allows it (tests against a local server). A cached file is
// named by the MD5 of its URL in hex, so no URL chooses where a file goes. A download that does
// not decode as a picture is deleted and answered as a failure.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::net {
class FileDownloader;
struct DownloadTask;
}  // namespace engine::net

namespace zorva {

class UrlImageLoader {
 public:
  // ok, and the local file of the picture (empty when ok is false).
  using Callback = std::function<void(bool ok, const std::string& path)>;
  // The local file shipped for a URL, or "" when none is.
  using BuiltinCacheCallback = std::function<std::string(const std::string& url)>;

  struct RunningTask {
    std::shared_ptr<const engine::net::DownloadTask> task;
    std::vector<Callback> callbacks;  // in arrival order
  };

  static UrlImageLoader* getInstance();

  // An empty URL fails at once. A built-in or cached file is answered at once; otherwise the
  // callback is answered when the download ends.
  void loadUrl(const std::string& url, Callback callback);

  // URLs starting with prefix are looked up as folder + the rest of the URL.
  void setBuiltinCache(const std::string& prefix, const std::string& folder);
  void setBuiltinCacheCallback(BuiltinCacheCallback fn);
  // The built-in callback's answer when it gives one; else, for a URL under the prefix, the file
  // in the built-in folder when it exists (a rest that climbs out of the folder is refused);
  // else "".
  std::string getBuiltinFile(const std::string& url) const;

 private:
  UrlImageLoader();
  UrlImageLoader(const UrlImageLoader&) = delete;
  UrlImageLoader& operator=(const UrlImageLoader&) = delete;

  void onDownloaded(const engine::net::DownloadTask& task);
  void onFailed(const engine::net::DownloadTask& task);
  // Takes the task of that URL off the list; false when there is none.
  bool takeTask(const std::string& url, RunningTask& out);

  std::unique_ptr<engine::net::FileDownloader> downloader_;
  std::vector<RunningTask> tasks_;
  std::string builtinPrefix_;
  std::string builtinFolder_;
  BuiltinCacheCallback builtinCallback_;
};

}  // namespace zorva
