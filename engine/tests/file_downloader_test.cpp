#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/net/file_downloader.h"
#include "engine/test/http_server.h"
#include "net_test_support.h"

namespace fs = std::filesystem;
using engine::Data;
using engine::MainThreadQueue;
using engine::net::DownloaderHints;
using engine::net::DownloadTask;
using engine::net::FileDownloader;
using engine::test::HttpServer;
using engine::test::Reply;
using engine::test::Request;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

struct Outcome {
  int successes = 0;
  int errors = 0;
  int errorCode = 0;
  int errorInternal = 0;
  std::string errorText;
  std::vector<std::pair<int64_t, int64_t>> progress;
  std::string url;
  std::thread::id thread;
};

class FileDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::clear();
    dir = fs::temp_directory_path() /
          ("tm_download_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    server.start();
  }
  void TearDown() override {
    MainThreadQueue::shared().clear();
    server.stop();
    fs::remove_all(dir);
  }

  std::unique_ptr<FileDownloader> make(const DownloaderHints& hints, Outcome& out) {
    auto d = std::make_unique<FileDownloader>(hints);
    d->onFileTaskSuccess = [&out](const DownloadTask& t) {
      ++out.successes;
      out.url = t.requestURL;
      out.thread = std::this_thread::get_id();
    };
    d->onTaskError = [&out](const DownloadTask& t, int code, int internal, const std::string& text) {
      ++out.errors;
      out.errorCode = code;
      out.errorInternal = internal;
      out.errorText = text;
      out.url = t.requestURL;
      out.thread = std::this_thread::get_id();
    };
    d->onTaskProgress = [&out](const DownloadTask&, int64_t received, int64_t total) {
      out.progress.emplace_back(received, total);
    };
    return d;
  }

  std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) out.push_back(e.path());
    return out;
  }

  fs::path dir;
  HttpServer server;
};

std::string packageBytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131) ^ (i >> 7));
  return s;
}

TEST_F(FileDownloaderTest, ADownloadIsRenamedIntoPlaceWithItsFoldersMade) {
  const std::string bytes = packageBytes(300000);
  server.onFile("/pkg/7.zip", Data::fromString(bytes));
  const fs::path target = dir / "event_cache" / "nested" / "7.zip";
  Outcome out;
  auto downloader = make(DownloaderHints{}, out);
  auto task = downloader->download(server.baseUrl() + "/pkg/7.zip", target.string(), "id7");
  EXPECT_EQ(task->identifier, "id7");
  EXPECT_EQ(task->storagePath, target.string());
  ASSERT_TRUE(nettest::runFramesUntil([&] { return out.successes + out.errors > 0; }));

  EXPECT_EQ(out.successes, 1);
  EXPECT_EQ(out.errors, 0);
  EXPECT_EQ(out.url, server.baseUrl() + "/pkg/7.zip");
  EXPECT_EQ(out.thread, std::this_thread::get_id());
  EXPECT_EQ(readFile(target), bytes);
  EXPECT_EQ(filesIn(dir), std::vector<fs::path>{target}) << "no temporary file is left";
  ASSERT_FALSE(out.progress.empty());
  EXPECT_EQ(out.progress.back(), std::make_pair(int64_t{300000}, int64_t{300000}));

  // A later good download replaces the file.
  server.onFile("/pkg/7.zip", Data::fromString("second"));
  downloader->download(server.baseUrl() + "/pkg/7.zip", target.string());
  ASSERT_TRUE(nettest::runFramesUntil([&] { return out.successes == 2; }));
  EXPECT_EQ(readFile(target), "second");
}

TEST_F(FileDownloaderTest, AFailedDownloadLeavesThePreviousFileIntact) {
  server.on("GET", "/missing", [](const Request&) { return Reply(404, "nope"); });
  server.on("GET", "/broken", [](const Request&) { return Reply(500, "down"); });
  server.on("GET", "/truncated", [](const Request&) { return Reply::truncated(200, packageBytes(50000)); });
  server.on("GET", "/dropped", [](const Request&) { return Reply::dropped(); });
  server.on("GET", "/large", [](const Request&) { return Reply(200, packageBytes(5000)); });
  server.on("GET", "/stalled", [](const Request&) { return Reply(200, "late"); });
  server.setDelay("/stalled", 6000);
  engine::test::RefusingPort refusing;

  DownloaderHints small;
  small.maxFileBytes = 1000;
  DownloaderHints quick;
  quick.timeoutSeconds = 1;
  struct Case {
    std::string url;
    DownloaderHints hints;
    int code;
    std::string text;  // "" when libcurl's own text
  };
  const std::vector<Case> cases = {
      {server.baseUrl() + "/missing", {}, engine::net::kDownloadErrorHttpStatus, "HTTP status 404"},
      {server.baseUrl() + "/broken", {}, engine::net::kDownloadErrorHttpStatus, "HTTP status 500"},
      {server.baseUrl() + "/truncated", {}, engine::net::kDownloadErrorNetwork, ""},
      {server.baseUrl() + "/dropped", {}, engine::net::kDownloadErrorNetwork, ""},
      {server.baseUrl() + "/large", small, engine::net::kDownloadErrorTooLarge, "file exceeds 1000 bytes"},
      {server.baseUrl() + "/stalled", quick, engine::net::kDownloadErrorNetwork, ""},
      {refusing.baseUrl() + "/refused", {}, engine::net::kDownloadErrorNetwork, ""},
  };
  const fs::path target = dir / "pkg.zip";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    writeFile(target, "the old good package");
    Outcome out;
    auto downloader = make(c.hints, out);
    downloader->download(c.url, target.string());
    ASSERT_TRUE(nettest::runFramesUntil([&] { return out.successes + out.errors > 0; }));
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.errors, 1);
    EXPECT_EQ(out.errorCode, c.code);
    if (!c.text.empty()) {
      EXPECT_EQ(out.errorText, c.text);
    }
    EXPECT_FALSE(out.errorText.empty());
    EXPECT_EQ(out.thread, std::this_thread::get_id());
    EXPECT_EQ(readFile(target), "the old good package");
    EXPECT_EQ(filesIn(dir), std::vector<fs::path>{target}) << "the temporary file is removed";
    EXPECT_TRUE(engine::logcap::contains(c.url + " failed"));
  }
}

TEST_F(FileDownloaderTest, TasksBeyondTheConcurrencyLimitWaitTheirTurn) {
  for (int i = 0; i < 5; ++i) server.onFile("/f" + std::to_string(i), Data::fromString("file " + std::to_string(i)));
  server.setDelay("/f0", 300);
  DownloaderHints hints;
  hints.maxConcurrentTasks = 2;
  Outcome out;
  auto downloader = make(hints, out);
  for (int i = 0; i < 5; ++i)
    downloader->download(server.baseUrl() + "/f" + std::to_string(i), (dir / ("f" + std::to_string(i))).string());
  ASSERT_TRUE(nettest::runFramesUntil([&] { return out.successes + out.errors == 5; }));
  EXPECT_EQ(out.successes, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(readFile(dir / ("f" + std::to_string(i))), "file " + std::to_string(i));
}

TEST_F(FileDownloaderTest, BadTasksAreRefusedOnTheNextFrame) {
  server.onFile("/slow", Data::fromString("slow"));
  server.setDelay("/slow", 300);
  Outcome out;
  auto downloader = make(DownloaderHints{}, out);
  const std::string target = (dir / "same").string();
  downloader->download(server.baseUrl() + "/slow", target);
  downloader->download(server.baseUrl() + "/slow", target);  // the same file twice at once
  downloader->download("", (dir / "other").string());
  EXPECT_EQ(out.errors, 0) << "handlers wait for the frame";
  ASSERT_TRUE(nettest::runFramesUntil([&] { return out.errors == 2; }));
  EXPECT_EQ(out.errorCode, engine::net::kDownloadErrorInvalid);
  ASSERT_TRUE(nettest::runFramesUntil([&] { return out.successes == 1; }));
  EXPECT_EQ(readFile(target), "slow");
}

TEST_F(FileDownloaderTest, DestroyingTheDownloaderCancelsWithoutCallingHandlers) {
  server.onFile("/slow", Data::fromString("never"));
  server.setDelay("/slow", 30000);
  server.onFile("/quick", Data::fromString("quick"));
  Outcome out;
  auto downloader = make(DownloaderHints{}, out);
  downloader->download(server.baseUrl() + "/quick", (dir / "quick").string());
  ASSERT_TRUE(nettest::waitForQueuedWork());
  downloader->download(server.baseUrl() + "/slow", (dir / "slow").string());
  ASSERT_TRUE(server.waitForRequests(2, 10000));
  downloader.reset();
  MainThreadQueue::shared().drain();
  EXPECT_EQ(out.successes, 0);
  EXPECT_EQ(out.errors, 0);
  EXPECT_TRUE(out.progress.empty());
  EXPECT_FALSE(fs::exists(dir / "slow"));
  EXPECT_FALSE(fs::exists(dir / "slow.tmp"));
}

}  // namespace
