#include "framework/services/util/documents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/services/util/json_read.h"
#include "host/desktop_java_side.h"
#include "harness_support.h"

using engine::logcap::contains;
using nlohmann::json;
using svc_test::msgpack;
using svc_test::writeZip;
using zorva::DocumentLimits;
using zorva::loadMsgpackInZip;
using zorva::MsgpackZip;
using zorva::parseJson;
using zorva::parseJsonFile;
using zorva::parseMsgPack;
using zorva::parseMsgPackFile;

namespace {

class DocumentsTest : public svc_test::HarnessTest {
 protected:
  std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = writable(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static json msgpackOf(const std::string& bytes) {
    return parseMsgPack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
};

// A MessagePack array of n nils: one byte per element, kilobytes once deflated.
std::string packedNils(uint32_t n) {
  std::string bytes = {'\xdd', static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
  bytes.append(n, '\xc0');
  return bytes;
}

bool decodePacked(const std::string& bytes, const DocumentLimits& limits) {
  json out;
  return zorva::decodeMsgPack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, limits);
}

TEST_F(DocumentsTest, JsonTextParsesOrAnswersNullWithALineThatShowsNoText) {
  EXPECT_EQ(parseJson(R"({"a":[1,"x",null]})"), json::parse(R"({"a":[1,"x",null]})"));

  engine::logcap::clear();
  EXPECT_TRUE(parseJson("").is_null());
  EXPECT_TRUE(contains("Invalid json: 0 bytes"));

  // A reply that breaks off must not reach the log, since it may carry a session token.
  engine::logcap::clear();
  const std::string cut = R"({"token":"secret-token-1)";
  EXPECT_TRUE(parseJson(cut).is_null());
  EXPECT_TRUE(contains("Invalid json: " + std::to_string(cut.size()) + " bytes"));
  EXPECT_FALSE(contains("secret"));

  engine::logcap::clear();
  EXPECT_TRUE(parseJson("\"\xff\xfe\"").is_null()) << "text that is not UTF-8";
  EXPECT_TRUE(contains("Invalid json"));
}

TEST_F(DocumentsTest, DocumentsNestedTooDeeplyAreRefusedInBothFormats) {
  const int limit = zorva::kMaxDocumentDepth;
  const std::string fits = std::string(limit, '[') + std::string(limit, ']');
  const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
  EXPECT_TRUE(parseJson(fits).is_array());
  engine::logcap::clear();
  EXPECT_TRUE(parseJson(deep).is_null());
  EXPECT_TRUE(contains("nested deeper than"));
  // A hundred thousand levels would overflow the stack of a recursive reader.
  EXPECT_TRUE(parseJson(std::string(100000, '[')).is_null());

  const std::string packedFits = std::string(limit, '\x91') + '\xc0';
  const std::string packedDeep = std::string(100000, '\x91') + '\xc0';
  EXPECT_TRUE(msgpackOf(packedFits).is_array());
  EXPECT_TRUE(msgpackOf(packedDeep).is_null());
}

TEST_F(DocumentsTest, DocumentsPastALimitAreRefusedWithALineThatNamesIt) {
  const DocumentLimits four{1000, 4, 8};
  struct Case {
    const char* what;
    bool packed;
    std::string input;
    DocumentLimits limits;
    const char* refusal;  // null: the document is read
  };
  const std::vector<Case> cases = {
      {"an array and three nils", true, packedNils(3), four, nullptr},
      {"an array and four nils", true, packedNils(4), four, "more than 4 elements"},
      {"keys count as elements", true, msgpack({{"a", nullptr}, {"b", nullptr}}), four, "more than 4 elements"},
      {"two keys, two values and the map", true, msgpack({{"a", nullptr}, {"b", nullptr}}), {1000, 5, 8}, nullptr},
      {"JSON at the limit", false, "[null,null,null]", four, nullptr},
      {"JSON past the limit", false, "[null,null,null,null]", four, "more than 4 elements"},
      {"as many bytes as allowed", false, "[1]", {3, 4, 8}, nullptr},
      {"one byte more", false, "[1]", {2, 4, 8}, "larger than 2 bytes"},
      {"nested as deep as allowed", false, "[[[]]]", {1000, 4, 3}, nullptr},
      {"one level deeper", false, "[[[]]]", {1000, 4, 2}, "nested deeper than 2 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::logcap::clear();
    json out;
    const bool ok = c.packed ? decodePacked(c.input, c.limits) : zorva::decodeJson(c.input, out, c.limits);
    EXPECT_EQ(ok, c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_TRUE(contains(std::string("[Documents] ") + (c.packed ? "MessagePack" : "JSON") + " of " +
                           std::to_string(c.input.size()) + " bytes refused: " + c.refusal));
    }
  }
}

TEST_F(DocumentsTest, EveryDocumentHasAnElementBudgetByDefault) {
  const uint32_t budget = static_cast<uint32_t>(zorva::kMaxDocumentElements);
  EXPECT_TRUE(decodePacked(packedNils(budget - 1), {}));
  engine::logcap::clear();
  EXPECT_TRUE(msgpackOf(packedNils(budget)).is_null()) << "a megabyte of nils would build 16 MiB and more";
  EXPECT_TRUE(contains("more than " + std::to_string(budget) + " elements"));

  std::string zeros = "[";
  for (uint32_t i = 0; i < budget; ++i) zeros += "0,";
  zeros.back() = ']';
  engine::logcap::clear();
  EXPECT_TRUE(parseJson(zeros).is_null());
  EXPECT_TRUE(contains("Invalid json: " + std::to_string(zeros.size()) + " bytes, more than"));
}

TEST_F(DocumentsTest, AZipEntryIsNotInflatedPastItsLimit) {
  // Two megabytes of nils deflate to a few kilobytes.
  const std::string zip = writable("bomb.bin");
  writeZip(zip, {{"nils", packedNils(2u << 20)}, {"small", msgpack({1})}});

  engine::logcap::clear();
  EXPECT_TRUE(loadMsgpackInZip(zip, "nils", {1u << 20, 4u << 20, 8}).is_null());
  EXPECT_TRUE(contains("[ZipFile] entry nils in " + zip + " is too large"));
  EXPECT_TRUE(contains("Fail to load: nils"));

  engine::logcap::clear();
  EXPECT_TRUE(loadMsgpackInZip(zip, "nils", {4u << 20, 1000, 8}).is_null());
  EXPECT_TRUE(contains("Fail to parse: nils: " + std::to_string((2u << 20) + 5) + " bytes, more than 1000 elements"));
  EXPECT_EQ(loadMsgpackInZip(zip, "small", {4u << 20, 1000, 8}), json({1}));
}

TEST_F(DocumentsTest, AnArchiveIsOpenedOnceAndReadEntryByEntry) {
  const std::string path = writable("pkg_2.bin");
  writeZip(path, {{"f1", msgpack({1})}, {"f2", msgpack({2})}});
  MsgpackZip zip(path);
  EXPECT_EQ(zip.load("f1"), json({1}));
  // The archive stays open: entries still read once its file is gone.
  std::filesystem::remove(path);
  EXPECT_EQ(zip.load("f2"), json({2}));
  EXPECT_EQ(zip.load("f1"), json({1}));
  engine::logcap::clear();
  EXPECT_TRUE(zip.load("f3").is_null());
  EXPECT_TRUE(contains("Fail to load: f3"));
  EXPECT_TRUE(MsgpackZip(path).load("f1").is_null()) << "a new archive finds no file";
}

TEST_F(DocumentsTest, MessagePackIsDecodedStrictly) {
  const json record = {{"w", 6}, {"h", 4}, {"base", {1, 2, 3}}, {"name", "lvl"}};
  const std::string bytes = msgpack(record);
  struct Case {
    const char* what;
    std::string bytes;
    json expected;
  };
  const std::vector<Case> cases = {
      {"one whole value", bytes, record},
      {"a byte after the value", bytes + '\0', json()},
      {"cut short", bytes.substr(0, bytes.size() - 2), json()},
      {"a type byte that is never used", "\xc1", json()},
      {"a string announcing four gigabytes", std::string("\xdb\xff\xff\xff\xff", 5), json()},
      {"nothing", "", json()},
  };
  for (const auto& c : cases) EXPECT_EQ(msgpackOf(c.bytes), c.expected) << c.what;
}

TEST_F(DocumentsTest, FilesAnswerNullWhenMissingOrMalformed) {
  engine::logcap::clear();
  EXPECT_TRUE(parseJsonFile(writable("missing.json")).is_null());
  EXPECT_TRUE(parseMsgPackFile(writable("missing.bin")).is_null());
  EXPECT_FALSE(contains("Fail to parse"));

  EXPECT_EQ(parseJsonFile(put("good.json", R"({"a":1})")), json({{"a", 1}}));
  EXPECT_EQ(parseMsgPackFile(put("good.bin", msgpack({1, 2}))), json({1, 2}));

  const std::string badJson = put("bad.json", "{\"a\":");
  const std::string badPack = put("bad.bin", "\xc1\x00");
  EXPECT_TRUE(parseJsonFile(badJson).is_null());
  EXPECT_TRUE(contains("Fail to parse: " + badJson));
  EXPECT_TRUE(parseMsgPackFile(badPack).is_null());
  EXPECT_TRUE(contains("Fail to parse: " + badPack));
}

TEST_F(DocumentsTest, ZipEntriesAreDecodedFromPlainArchives) {
  const std::string zip = writable("pkg_1.bin");
  writeZip(zip, {{"folders.bin", msgpack({1, 2, 3})}, {"broken.bin", "\xc1"}});
  EXPECT_EQ(loadMsgpackInZip(zip, "folders.bin"), json({1, 2, 3}));

  engine::logcap::clear();
  EXPECT_TRUE(loadMsgpackInZip(zip, "absent.bin").is_null());
  EXPECT_TRUE(contains("Fail to load: absent.bin"));
  EXPECT_TRUE(loadMsgpackInZip(zip, "broken.bin").is_null());
  EXPECT_TRUE(contains("Fail to parse: broken.bin"));

  // A damaged archive and a missing one read as no data.
  std::ifstream in(zip, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = put("cut.bin", bytes.substr(0, bytes.size() / 2));
  engine::logcap::clear();
  EXPECT_TRUE(loadMsgpackInZip(cut, "folders.bin").is_null());
  EXPECT_TRUE(contains("Fail to load: folders.bin"));
  EXPECT_TRUE(loadMsgpackInZip(writable("nowhere.bin"), "folders.bin").is_null());
}

TEST_F(DocumentsTest, ZipsInsideTheAppPackageAreReadThroughTheJavaSide) {
  const std::string package = writable("apk/");
  std::filesystem::create_directories(package + "data");
  writeZip(package + "data/folders.bin", {{"list.bin", msgpack({"from java"})}});
  h().files().setPackageMode(package);
  h().files().setSearchPaths({""});
  ASSERT_EQ(h().files().fullPath("data/folders.bin"), "assets/data/folders.bin");

  // The desktop Java side reads the package's zip files itself, as the app's asset manager does.
  engine::java::DesktopJavaConfig config;
  config.packageRoot = package;
  engine::java::DesktopJavaSide(config).install();
  java().clearCalls();

  EXPECT_EQ(loadMsgpackInZip("data/folders.bin", "list.bin"), json({"from java"}));
  engine::logcap::clear();
  EXPECT_TRUE(loadMsgpackInZip("data/folders.bin", "other.bin").is_null());
  EXPECT_TRUE(contains("Fail to load: other.bin"));

  std::vector<std::string> asked;
  for (const auto& call : java().calls()) {
    EXPECT_EQ(call.method, "readZipEntry");
    EXPECT_EQ(call.signature, "(Ljava/lang/String;Ljava/lang/String;)[B");
    asked.push_back(std::get<std::string>(call.args.at(0)) + "|" + std::get<std::string>(call.args.at(1)));
  }
  EXPECT_THAT(asked, ::testing::ElementsAre("data/folders.bin|list.bin", "data/folders.bin|other.bin"))
      << "the zip path goes to Java as the caller gave it";

  // An app without the method reads as no data.
  java().clear();
  engine::logcap::clear();
  EXPECT_TRUE(loadMsgpackInZip("data/folders.bin", "list.bin").is_null());
  EXPECT_TRUE(contains("Fail to load: list.bin"));
}

TEST_F(DocumentsTest, DumpsReplaceBytesThatAreNotUtf8) {
  const json value = {{"name", std::string("caf\xc3\xa9 \xff")}};
  EXPECT_EQ(zorva::dumpJson(value), "{\"name\":\"caf\xc3\xa9 \xef\xbf\xbd\"}");
}

TEST(JsonReadTest, CheckedReadersGiveTheDefaultForAnythingElse) {
  const json doc = json::parse(R"({"int": 7, "neg": -3, "big": 4294967296, "float": 2.9, "huge": 1e300,
                                   "text": "7", "flag": true, "null": null, "list": [1]})");
  struct Case {
    const char* key;
    int asInt;
    int64_t asInt64;
    std::string asText;
    bool asFlag;
  };
  const std::vector<Case> cases = {
      {"int", 7, 7, "-", false},        {"neg", -3, -3, "-", false},
      {"big", -1, 4294967296, "-", false}, {"float", 2, 2, "-", false},
      {"huge", -1, -1, "-", false},     {"text", -1, -1, "7", false},
      {"flag", -1, -1, "-", true},      {"null", -1, -1, "-", false},
      {"list", -1, -1, "-", false},     {"absent", -1, -1, "-", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(zorva::readInt(doc, c.key, -1), c.asInt);
    EXPECT_EQ(zorva::readInt64(doc, c.key, -1), c.asInt64);
    EXPECT_EQ(zorva::readString(doc, c.key, "-"), c.asText);
    EXPECT_EQ(zorva::readBool(doc, c.key, false), c.asFlag);
  }
  // An element that is not an object has no members.
  EXPECT_EQ(zorva::readInt(json::array({1}), "0", 5), 5);
  EXPECT_EQ(zorva::readString(json("text"), "text", "d"), "d");
}

}  // namespace
