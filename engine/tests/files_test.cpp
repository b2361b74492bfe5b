#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/platform/zip_file.h"
#include "temp_folder.h"

using namespace engine;
using engine_test::TempFolderTest;

namespace {

class Files : public TempFolderTest {};

TEST_F(Files, ResolvesAbsoluteThenOverlayThenSearchPathsInOrder) {
  put("assets/a/x.txt", "A");
  put("assets/b/x.txt", "B");
  put("assets/b/y.txt", "Y");
  put("extra/x.txt", "C");
  files()->setAssetRoot(root_ + "assets");
  files()->setSearchPaths({"a", "b"});

  EXPECT_EQ(files()->fullPath("x.txt"), root_ + "assets/a/x.txt");
  EXPECT_EQ(files()->fullPath("y.txt"), root_ + "assets/b/y.txt") << "later paths are searched too";

  // Paths appended at run time are absolute and come without a trailing slash.
  files()->addSearchPath(root_ + "extra");
  EXPECT_EQ(files()->readText("x.txt"), "A");
  files()->addSearchPath(root_ + "extra", true);
  EXPECT_EQ(files()->readText("x.txt"), "C") << "a path put in front wins";
  EXPECT_EQ(files()->getSearchPaths().front(), root_ + "extra/");

  files()->addVirtualFile("x.txt", Data::fromString("V"));
  EXPECT_EQ(files()->readText("x.txt"), "V") << "the overlay comes before the search paths";
  EXPECT_EQ(files()->fullPath("x.txt"), root_ + "assets/x.txt");
  EXPECT_EQ(files()->readText(files()->fullPath("x.txt")), "V") << "its full path reads it again";
  EXPECT_EQ(files()->fileSize("x.txt"), 1);
  files()->clearVirtualFiles();
  EXPECT_EQ(files()->readText("x.txt"), "C");

  const std::string absolute = root_ + "assets/b/x.txt";
  EXPECT_EQ(files()->fullPath(absolute), absolute);
  EXPECT_EQ(files()->readText(absolute), "B");
  EXPECT_TRUE(files()->isAbsolutePath(absolute));
  EXPECT_FALSE(files()->isAbsolutePath("b/x.txt"));
}

TEST_F(Files, MissingFileIsEmptyWithOneLogLineWhilePopupsAreOn) {
  files()->setAssetRoot(root_);
  EXPECT_EQ(files()->fullPath("nope.txt"), "");
  EXPECT_TRUE(files()->readData("nope.txt").isNull());
  EXPECT_EQ(logcap::count("nope.txt"), 2u) << "one line per call";
  EXPECT_FALSE(files()->fileExists("nope.txt"));
  EXPECT_EQ(files()->fileSize("nope.txt"), -1);
  EXPECT_EQ(logcap::count("nope.txt"), 2u) << "existence queries do not log";

  files()->setMissingFilePopups(false);
  logcap::clear();
  EXPECT_EQ(files()->fullPath("nope.txt"), "");
  EXPECT_TRUE(files()->readData("nope.txt").isNull());
  EXPECT_EQ(logcap::lines().size(), 0u);
}

TEST_F(Files, WritableFolderEndsWithSlashAndExists) {
  files()->setWritableFolder(root_ + "state/inner");
  const std::string w = files()->writableFolder();
  EXPECT_EQ(w, root_ + "state/inner/");
  EXPECT_TRUE(std::filesystem::is_directory(w));
}

TEST_F(Files, WritesReadsRenamesAndRemoves) {
  const std::string w = files()->writableFolder();
  ASSERT_TRUE(files()->writeText("hello", w + "a.txt"));
  EXPECT_EQ(files()->readText(w + "a.txt"), "hello");
  ASSERT_TRUE(files()->writeText("bye", w + "a.txt"));
  EXPECT_EQ(files()->readText(w + "a.txt"), "bye") << "a write replaces the whole file";
  EXPECT_EQ(files()->fileSize(w + "a.txt"), 3);

  const uint8_t bytes[] = {0, 1, 2, 255};
  ASSERT_TRUE(files()->writeData(Data(bytes, 4), w + "b.bin"));
  EXPECT_EQ(files()->readData(w + "b.bin"), Data(bytes, 4));

  EXPECT_TRUE(files()->rename(w, "a.txt", "c.txt"));
  EXPECT_FALSE(files()->fileExists(w + "a.txt"));
  EXPECT_EQ(files()->readText(w + "c.txt"), "bye");
  EXPECT_TRUE(files()->rename(w + "c.txt", w + "b.bin")) << "a rename replaces the target";
  EXPECT_EQ(files()->readText(w + "b.bin"), "bye");
  EXPECT_FALSE(files()->rename(w + "missing", w + "other"));

  EXPECT_TRUE(files()->makeDirectory(w + "x/y/z"));
  EXPECT_TRUE(files()->makeDirectory(w + "x/y/z")) << "an existing folder is fine";
  EXPECT_TRUE(files()->directoryExists(w + "x/y"));
  ASSERT_TRUE(files()->writeText("1", w + "x/y/z/f"));
  EXPECT_FALSE(files()->removeDirectory(w + "b.bin")) << "not a folder";
  EXPECT_FALSE(files()->removeFile(w + "x")) << "not a file";
  EXPECT_TRUE(files()->removeDirectory(w + "x"));
  EXPECT_FALSE(files()->directoryExists(w + "x"));
  EXPECT_TRUE(files()->removeFile(w + "b.bin"));
  EXPECT_FALSE(files()->removeFile(w + "b.bin"));

  EXPECT_FALSE(files()->writeText("z", w + "no/such/folder/f.txt"));
  EXPECT_TRUE(logcap::contains("cannot write"));
  // Only the files this test made are left: no temporary files.
  std::vector<std::string> left = files()->listFolder(w);
  EXPECT_EQ(left, (std::vector<std::string>{w + "./", w + "../"}));
}

TEST_F(Files, AFailedWholeFileWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string w = files()->writableFolder();
  put("writable/old.txt", "old");
  put("writable/busy/inside", "kept");
  put("writable/plain", "a file, not a folder");
  struct Case {
    const char* name;
    std::function<bool()> write;
    std::string untouched;  // what must still read as before
    std::string content;
  };
  const Case cases[] = {
      // As root no permission stops a write: these fail for everyone.
      {"the rename fails", [&] { return files()->writeText("new", w + "busy"); }, w + "busy/inside", "kept"},
      {"the open fails", [&] { return files()->writeText("new", w + "plain/old.txt"); }, w + "plain",
       "a file, not a folder"},
      {"nothing to move", [&] { return FileSystem::replaceFile(w + "missing.tmp", w + "old.txt"); }, w + "old.txt",
       "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logcap::clear();
    EXPECT_FALSE(c.write());
    EXPECT_EQ(slurp(c.untouched), c.content);
    EXPECT_EQ(logcap::lines().size(), 1u);
    EXPECT_TRUE(logcap::contains("[FileSystem] cannot write"));
    EXPECT_EQ(files()->listFolder(w),
              (std::vector<std::string>{w + "./", w + "../", w + "busy/", w + "old.txt", w + "plain"}));
  }

  // A finished temporary file replaces the old one.
  put("writable/new.tmp", "new");
  EXPECT_TRUE(FileSystem::replaceFile(w + "new.tmp", w + "old.txt"));
  EXPECT_EQ(slurp(w + "old.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(w + "new.tmp"));
}

TEST_F(Files, AnOwnerOnlyWriteNarrowsAFileThatOthersCouldRead) {
  const std::string w = files()->writableFolder();
  const std::string path = put("writable/secret", "old");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  ASSERT_TRUE(files()->writeData(Data::fromString("token"), path, FileSystem::Access::OwnerOnly));
  EXPECT_EQ(slurp(path), "token");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Files, ListingHasDotEntriesFoldersWithSlashAndFullPaths) {
  put("assets/dir/b.txt", "b");
  put("assets/dir/a.txt", "a");
  std::filesystem::create_directories(root_ + "assets/dir/sub");
  files()->setAssetRoot(root_ + "assets");
  const std::string d = root_ + "assets/dir/";
  const std::vector<std::string> want{d + "./", d + "../", d + "a.txt", d + "b.txt", d + "sub/"};
  EXPECT_EQ(files()->listFolder("dir"), want) << "a relative folder goes through the search paths";
  EXPECT_EQ(files()->listFolder(root_ + "assets/dir"), want);
  EXPECT_TRUE(files()->listFolder(root_ + "missing").empty());
  EXPECT_TRUE(logcap::contains("cannot list"));
}

TEST_F(Files, ExtensionIsFromTheLastDotLowerCased) {
  const std::pair<const char*, const char*> cases[] = {
      {"image.PNG", ".png"}, {"dir/archive.tar.Gz", ".gz"}, {"noext", ""}, {"dir/noext", ""},
      {".hidden", ".hidden"}, {"trailing.", "."}, {"", ""},
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(files()->extension(path), ext) << path;
}

TEST_F(Files, PackageModeAnswersAssetsPathsThatReadButAreNoPlainFiles) {
  put("apk/data/pkg.bin", "packed");
  put("apk/layout/a.xml", "<a/>");
  files()->setPackageMode(root_ + "apk");
  ASSERT_TRUE(files()->packageMode());

  const std::string full = files()->fullPath("data/pkg.bin");
  EXPECT_EQ(full, "assets/data/pkg.bin");
  EXPECT_EQ(full.rfind("assets/", 0), 0u);
  EXPECT_TRUE(files()->isAbsolutePath(full));
  EXPECT_EQ(files()->readText(full), "packed");
  EXPECT_EQ(files()->readText("layout/a.xml"), "<a/>");
  EXPECT_EQ(files()->fullPath("assets/layout/a.xml"), "assets/layout/a.xml");
  EXPECT_FALSE(files()->writeText("x", "assets/data/new.bin")) << "the package is read-only";

  ZipFile zip(full);
  EXPECT_FALSE(zip.isOpen());
  EXPECT_TRUE(logcap::contains("inside the app package"));

  files()->setPackageMode("");
  EXPECT_FALSE(files()->packageMode());
  EXPECT_EQ(files()->fullPath("assets/data/pkg.bin"), "");
}

TEST_F(Files, SearchPathsCanBeReadWhileTheyChange) {
  put("assets/x.txt", "x");
  files()->setAssetRoot(root_ + "assets");
  std::atomic<bool> stop{false};
  std::atomic<int> misses{0};
  std::thread reader([&] {
    while (!stop) {
      if (files()->fullPath("x.txt").empty()) ++misses;
      (void)files()->getSearchPaths();
    }
  });
  for (int i = 0; i < 2000; ++i) files()->addSearchPath(root_ + "p" + std::to_string(i));
  stop = true;
  reader.join();
  EXPECT_EQ(misses, 0);
  EXPECT_EQ(files()->getSearchPaths().size(), 2001u);
}

// ---- zip archives ---------------------------------------------------------------------------

class Zips : public TempFolderTest {
 protected:
  // Builds an archive with minizip's writer: one deflated and one stored entry.
  std::string makeZip(const std::string& rel) {
    const std::string path = root_ + rel;
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zf, nullptr);
    add(zf, "a.txt", std::string(500, 'a') + "end", Z_DEFLATED);
    add(zf, "dir/b.bin", std::string("\0\1\2", 3), 0);
    EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
    return path;
  }
  static void add(zipFile zf, const char* name, const std::string& content, int method) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    method ? Z_DEFAULT_COMPRESSION : 0, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  static void checkEntries(const ZipFile& zip) {
    ASSERT_TRUE(zip.isOpen());
    EXPECT_EQ(zip.entries(), (std::vector<std::string>{"a.txt", "dir/b.bin"}));
    EXPECT_TRUE(zip.fileExists("dir/b.bin"));
    EXPECT_FALSE(zip.fileExists("b.bin"));
    EXPECT_EQ(zip.getFileData("a.txt").text(), std::string(500, 'a') + "end");
    EXPECT_EQ(zip.getFileData("dir/b.bin").text(), std::string("\0\1\2", 3));
    EXPECT_EQ(zip.getFileData("a.txt").text(), std::string(500, 'a') + "end") << "entries read again";
  }
};

TEST_F(Zips, ReadsEntriesFromAFileAndFromMemory) {
  const std::string path = makeZip("pkg.zip");
  ZipFile zip(path);
  checkEntries(zip);
  auto fromMemory = ZipFile::fromData(files()->readData(path));
  checkEntries(*fromMemory);
}

TEST_F(Zips, AReadMayLowerTheEntryLimitForItself) {
  ZipFile zip(makeZip("pkg.zip"));
  EXPECT_EQ(zip.getFileData("a.txt", 503).size(), 503u);
  logcap::clear();
  EXPECT_TRUE(zip.getFileData("a.txt", 502).isNull());
  EXPECT_TRUE(logcap::contains("a.txt in " + root_ + "pkg.zip is too large: 503 bytes, more than 502"));
  EXPECT_EQ(zip.getFileData("a.txt").size(), 503u) << "the next read has the archive's own limit";
}

TEST_F(Zips, MissingEntryIsAnEmptyBufferWithALogLine) {
  ZipFile zip(makeZip("pkg.zip"));
  EXPECT_TRUE(zip.getFileData("nope.txt").isNull());
  EXPECT_EQ(logcap::count("nope.txt"), 1u);
}

TEST_F(Zips, NonZipMissingAndEmptyInputsStayClosed) {
  const std::string text = put("plain.txt", "this is not an archive at all, just text");
  struct Case {
    const char* what;
    std::unique_ptr<ZipFile> zip;
  };
  Case cases[] = {
      {"plain text file", std::make_unique<ZipFile>(text)},
      {"missing file", std::make_unique<ZipFile>(root_ + "missing.zip")},
      {"folder", std::make_unique<ZipFile>(root_)},
      {"text in memory", ZipFile::fromData(Data::fromString("PK\3\4 nothing else"))},
      {"empty memory", ZipFile::fromData(Data())},
  };
  for (auto& c : cases) {
    logcap::clear();
    EXPECT_FALSE(c.zip->isOpen()) << c.what;
    EXPECT_TRUE(c.zip->entries().empty()) << c.what;
    EXPECT_TRUE(c.zip->getFileData("a.txt").isNull()) << c.what;
  }
}

TEST_F(Zips, DamagedEntryDataIsRefused) {
  Data good = files()->readData(makeZip("pkg.zip"));
  std::vector<uint8_t> bytes = good.vector();
  // The stored entry's bytes sit right after its local header; flip one so the CRC fails.
  const std::string marker("dir/b.bin");
  auto it = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(it, bytes.end());
  *(it + static_cast<std::ptrdiff_t>(marker.size())) ^= 0xFF;
  auto zip = ZipFile::fromData(Data(bytes));
  ASSERT_TRUE(zip->isOpen());
  EXPECT_TRUE(zip->getFileData("dir/b.bin").isNull());
  EXPECT_TRUE(logcap::contains("damaged"));
  EXPECT_FALSE(zip->getFileData("a.txt").isNull()) << "the other entry still reads";

  // A cut archive loses its central directory and does not open.
  auto cut = ZipFile::fromData(Data(good.bytes(), good.size() / 2));
  EXPECT_FALSE(cut->isOpen());
}

}  // namespace
