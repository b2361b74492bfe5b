#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "layers.h"

namespace fs = std::filesystem;

namespace {

// The tree's own ranks, small enough to read beside the cases.
constexpr const char* kTable =
    "# rank and prefix\n"
    "1 engine/\n"
    "1 host/\n"
    "2 platform/mellix/\n"
    "2 platform/stats.cpp   # one file\n"
    "\n"
    "3\tframework/services/\n"
    "4 framework/ui/\n"
    "5 platform/\n"
    "5 app/\n"
    "5 game/\n";

TEST(LayerTable, TheLongestCoveringPrefixGivesTheRank) {
  layers::Table table;
  std::string error;
  ASSERT_TRUE(table.parse(kTable, error)) << error;
  EXPECT_EQ(table.size(), 9u);
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"engine/src/text/label.cpp", 1},
      {"platform/mellix/mellix.h", 2},
      {"platform/stats.cpp", 2},
      {"platform/stats.cpp.orig", 5},     // a file entry covers that file alone
      {"platform/kd_stats.h", 5},
      {"framework/ui/dialog/x.h", 4},
      {"platformer/x.h", std::nullopt},   // a folder entry covers whole names only
      {"engine", std::nullopt},
      {"docs/notes.h", std::nullopt},
  };
  for (const auto& [path, rank] : cases) {
    const layers::Entry* e = table.match(path);
    EXPECT_EQ(e ? std::optional<int>(e->rank) : std::nullopt, rank) << path;
  }
}

TEST(LayerTable, AMalformedTableIsRefusedWithItsLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 engine/\n2\n", "line 2"},
      {"1 engine/ app/\n", "line 1"},
      {"# ranks\nx engine/\n", "line 2"},
      {"-1 engine/\n", "line 1"},
      {"99999999999 engine/\n", "line 1"},
      {"1 /engine/\n", "line 1"},
      {"1 ../engine/\n", "line 1"},
      {"1 engine//src/\n", "line 1"},
      {"1 engine\\src\\\n", "line 1"},
      {"1 engine/\n\n2 engine/\n", "line 3"},  // one prefix, two ranks
      {"# nothing but comments\n\n", "no entries"},
      {"", "no entries"},
  };
  for (const auto& [text, where] : cases) {
    layers::Table table;
    std::string error;
    EXPECT_FALSE(table.parse(text, error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << text << " -> " << error;
  }
}

// A planted tree in a fresh folder, with the table above at its root.
class LayersTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "layers-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    put("layers.txt", kTable);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void put(const std::string& rel, const std::string& content) {
    const fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

  // Files that keep to their layers, and that name files of higher layers only where the check
  // must not look: in comments, literals, non-source files and test, fuzz and build folders.
  void plantCleanTree() {
    put("engine/src/e.h", "#pragma once\n");
    put("engine/src/e.cpp", "#include \"e.h\"\n#include \"engine/base/log.h\"\n#include <vector>\n");
    put("game/play/p.cc",
        "#include \"app/a.h\"\n#include \"platform/kd_stats.h\"\n#include \"framework/ui/y.h\"\n"
        "#include \"engine/e.h\"\n#include \"generated/version.h\"\n");
    put("framework/ui/w.h", "#pragma once\n#include \"framework/services/x.h\"\n");
    put("framework/services/x.cpp",
        "#include \"framework/services/x.h\"\n"
        "// #include \"game/a.h\"\n"
        "/* #include \"game/b.h\"\n"
        "#include \"game/c.h\" */\n"
        "const char* t = R\"(\n"
        "#include \"game/d.h\"\n"
        ")\";\n");
    put("framework/services/tests/t.cpp", "#include \"game/x.h\"\n");
    put("engine/fuzz/f.cpp", "#include \"game/x.h\"\n");
    put("engine/build-asan/gen.cpp", "#include \"game/x.h\"\n");
    put("engine/.cache/c.cpp", "#include \"game/x.h\"\n");
    put("engine/notes.txt", "#include \"game/x.h\"\n");
  }

  using Found = std::tuple<std::string, int, std::string>;
  static std::vector<Found> found(const layers::Report& report) {
    std::vector<Found> out;
    for (const auto& u : report.upward) out.emplace_back(u.file, u.line, u.include);
    return out;
  }

  int run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return layers::run(args, out_, err_);
  }

  fs::path root_;
  std::ostringstream out_, err_;
};

TEST_F(LayersTreeTest, SameLayerAndDownwardIncludesPassAndNonProductFilesAreSkipped) {
  plantCleanTree();
  layers::Table table;
  std::string error;
  ASSERT_TRUE(table.load(root_ / "layers.txt", error)) << error;
  const layers::Report report = layers::check(root_, table);
  EXPECT_EQ(found(report), std::vector<Found>{});
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.filesChecked, 5u);  // e.h, e.cpp, p.cc, w.h, x.cpp

  EXPECT_EQ(run({root_.string()}), 0);
  EXPECT_EQ(out_.str(), "[Layers] 5 files checked against " + (root_ / "layers.txt").string() +
                            ": no upward include\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(LayersTreeTest, EveryUpwardIncludeIsReportedByFileLineAndInclude) {
  plantCleanTree();
  put("framework/services/y.cpp",
      "#include \"engine/base/log.h\"\n"
      "#include \"framework/ui/y.h\"\n"
      "char q = '\"'; const char* s = \"/*\";\n"
      "#include \"app/z.h\"\n"
      "const char* r = R\"(a\"/*)\"; int n = 1'000; const char* u = \"'/*\";\n"
      "  #  include   \"../ui/w.h\"\n");  // beside the file: framework/ui/w.h
  put("engine/src/g.cpp", "#include \"e.h\"\n#include \"game/play/p.h\"\n");
  put("host/include/host/h.hpp", "#include \"platform/mellix/mellix.h\"\n");
  put("platform/stats.cpp", "#include \"platform/mellix/mellix.h\"\n#include \"platform/kd_stats.h\"\n");

  layers::Table table;
  std::string error;
  ASSERT_TRUE(table.load(root_ / "layers.txt", error)) << error;
  const layers::Report report = layers::check(root_, table);
  const std::vector<Found> expected = {
      {"engine/src/g.cpp", 2, "game/play/p.h"},
      {"framework/services/y.cpp", 2, "framework/ui/y.h"},
      {"framework/services/y.cpp", 4, "app/z.h"},
      {"framework/services/y.cpp", 6, "../ui/w.h"},
      {"host/include/host/h.hpp", 1, "platform/mellix/mellix.h"},
      {"platform/stats.cpp", 2, "platform/kd_stats.h"},
  };
  EXPECT_EQ(found(report), expected);
  ASSERT_EQ(report.upward.size(), expected.size());
  EXPECT_EQ(report.upward[1].fileRank, 3);
  EXPECT_EQ(report.upward[1].includeRank, 4);

  EXPECT_EQ(run({root_.string()}), 1);
  std::istringstream lines(out_.str());
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, "engine/src/g.cpp:2: includes \"game/play/p.h\" of rank 5, above its own rank 1");
  const std::string out = out_.str();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
}

TEST_F(LayersTreeTest, AMissingOrMalformedTableStopsTheCheck) {
  plantCleanTree();
  put("framework/services/y.cpp", "#include \"framework/ui/y.h\"\n");
  put("bad.txt", "1 engine/\n2 framework/\nthree game/\n");

  EXPECT_EQ(run({root_.string(), (root_ / "bad.txt").string()}), 2);
  EXPECT_NE(err_.str().find("[Layers] " + (root_ / "bad.txt").string() + ": line 3:"), std::string::npos)
      << err_.str();
  EXPECT_EQ(out_.str(), "");

  fs::remove(root_ / "layers.txt");
  EXPECT_EQ(run({root_.string()}), 2);
  EXPECT_NE(err_.str().find("cannot read the layer table"), std::string::npos) << err_.str();
  EXPECT_EQ(out_.str(), "");

  EXPECT_EQ(run({(root_ / "missing").string()}), 2);
  EXPECT_EQ(run({}), 2);
}

}  // namespace
