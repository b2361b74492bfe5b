#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/zip_file.h"
#include "engine/test/fixtures_anim.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;
namespace fx = engine::test::fixtures;

TEST(AnimFixtures, ZipArchivesOpenWithTheEngineReaderAndServeFromTheOverlay) {
  Harness h;
  const Data big = Data::fromString(std::string(3000, 'x'));
  fx::virtualFile("data/pkg_1.bin", fx::zip({{"p0", Data::fromString("\x81\xa1k\x01")}, {"dir/p1", big}, {"empty", Data()}}));
  auto zip = ZipFile::fromData(h.files().readData("data/pkg_1.bin"));
  ASSERT_TRUE(zip->isOpen());
  EXPECT_EQ(zip->entries(), (std::vector<std::string>{"p0", "dir/p1", "empty"}));
  EXPECT_EQ(zip->getFileData("p0").text(), "\x81\xa1k\x01");
  EXPECT_EQ(zip->getFileData("dir/p1"), big);
  EXPECT_TRUE(zip->fileExists("empty"));
}
