#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/plist.h"
#include "engine/platform/sax_parser.h"
#include "temp_folder.h"

using namespace engine;
using engine_test::TempFolderTest;

namespace {

// Records the events as lines: "<name k=v ...>", "</name>", "'text'".
class Recorder : public SaxDelegate {
 public:
  std::vector<std::string> events;
  void* lastCtx = nullptr;

  void startElement(void* ctx, const char* name, const char** atts) override {
    lastCtx = ctx;
    std::string e = std::string("<") + name;
    for (size_t i = 0; atts[i]; i += 2) {
      ASSERT_NE(atts[i + 1], nullptr) << "names and values come in pairs";
      e += std::string(" ") + atts[i] + "=" + atts[i + 1];
    }
    events.push_back(e + ">");
  }
  void endElement(void*, const char* name) override { events.push_back(std::string("</") + name + ">"); }
  void textHandler(void*, const char* text, size_t len) override {
    events.push_back("'" + std::string(text, len) + "'");
  }
};

struct Parsed {
  bool ok;
  std::vector<std::string> events;
};

Parsed run(const std::string& xml) {
  Recorder r;
  SaxParser p;
  p.init("UTF-8");
  p.setDelegate(&r);
  bool ok = p.parse(xml.data(), xml.size());
  return {ok, r.events};
}

using Events = std::vector<std::string>;

class Sax : public TempFolderTest {};

TEST_F(Sax, TextBetweenTwoMarkupEventsArrivesOnceJoined) {
  const std::string xml =
      "<a>one &amp; two<![CDATA[ <three> ]]>&#65;\nfour<!-- gone -->five<?pi x?>six</a>";
  Parsed p = run(xml);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.events, (Events{"<a>", "'one & two <three> A\nfourfivesix'", "</a>"}));
}

TEST_F(Sax, TextLongerThanAFeedChunkArrivesWhole) {
  std::string body;
  for (int i = 0; i < 4000; ++i) body += "line " + std::to_string(i) + " &lt;\n";
  std::string expect = body;
  for (size_t at; (at = expect.find("&lt;")) != std::string::npos;) expect.replace(at, 4, "<");
  Parsed p = run("<a>" + body + "</a>");
  ASSERT_TRUE(p.ok);
  ASSERT_GT(body.size(), 40000u);
  EXPECT_EQ(p.events, (Events{"<a>", "'" + expect + "'", "</a>"}));
}

TEST_F(Sax, WhitespaceOnlyTextIsNotReportedButTextKeepsItsSpaces) {
  Parsed p = run("<r>\n  <a/>\t\r\n <b> x </b>  <!-- c -->  \n</r>\n");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.events, (Events{"<r>", "<a>", "</a>", "<b>", "' x '", "</b>", "</r>"}));
}

TEST_F(Sax, AttributesComeInDocumentOrder) {
  Parsed p = run(R"(<e zeta="1" alpha="two &amp; three" mid='' />)");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.events, (Events{"<e zeta=1 alpha=two & three mid=>", "</e>"}));
}

TEST_F(Sax, MalformedDocumentFailsAfterReportingWhatCameBefore) {
  const std::pair<const char*, Events> cases[] = {
      {"<a><b></b><c></a>", {"<a>", "<b>", "</b>", "<c>"}},
      {"<a><b x='1' x='2'/></a>", {"<a>"}},
      {"<a>&undefined;</a>", {"<a>"}},
      {"<a></a><b/>", {"<a>", "</a>"}},
      {"<a>text", {"<a>"}},
      {"not xml", {}},
  };
  for (const auto& [xml, before] : cases) {
    logcap::clear();
    Parsed p = run(xml);
    EXPECT_FALSE(p.ok) << xml;
    EXPECT_EQ(p.events, before) << xml;
    EXPECT_EQ(logcap::count("XML error"), 1u) << xml;
  }
}

TEST_F(Sax, ParsesFilesThroughTheFileUtilitiesAndFailsOnMissingOrEmptyOnes) {
  files()->setAssetRoot(root_);
  put("layout/empty.xml", "");
  files()->addVirtualFile("layout/v.xml", Data::fromString("<v a='1'>t</v>"));
  Recorder r;
  SaxParser p;
  p.init();
  p.setDelegate(&r);
  ASSERT_TRUE(p.parse(std::string("layout/v.xml")));
  EXPECT_EQ(r.events, (Events{"<v a=1>", "'t'", "</v>"}));
  EXPECT_EQ(r.lastCtx, &p);
  EXPECT_FALSE(p.parse(std::string("layout/missing.xml")));
  EXPECT_FALSE(p.parse(std::string("layout/empty.xml")));
  EXPECT_FALSE(p.parse(nullptr, 0));
}

// ---- property lists -------------------------------------------------------------------------

class Plist : public TempFolderTest {};

TEST_F(Plist, ReadsEveryValueKind) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>name</key><string>  spaced &amp; kept  </string>
  <key>empty</key><string></string>
  <key>blank</key><string>   </string>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer>9000000000</integer>
  <key>ratio</key><real>0.25</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>when</key><date>2021-03-04T05:06:07Z</date>
  <key>blob</key><data>
    AAEC
    /w==
  </data>
  <key>list</key>
  <array>
    <integer>1</integer>
    <dict><key>inner</key><string>x</string></dict>
    <array/>
  </array>
</dict>
</plist>)";
  nlohmann::json v = plist::readData(Data::fromString(xml));
  ASSERT_TRUE(v.is_object()) << v.dump();
  EXPECT_EQ(v["name"], "  spaced & kept  ");
  EXPECT_EQ(v["empty"], "");
  EXPECT_EQ(v["blank"], "   ") << "a blank string value keeps its text";
  EXPECT_TRUE(v["count"].is_number_integer());
  EXPECT_EQ(v["count"], -42);
  EXPECT_EQ(v["big"].get<int64_t>(), 9000000000LL);
  EXPECT_TRUE(v["ratio"].is_number_float());
  EXPECT_DOUBLE_EQ(v["ratio"].get<double>(), 0.25);
  EXPECT_EQ(v["yes"], true);
  EXPECT_EQ(v["no"], false);
  EXPECT_EQ(v["when"], "2021-03-04T05:06:07Z");
  ASSERT_TRUE(v["blob"].is_binary());
  const std::vector<uint8_t>& blob = v["blob"].get_binary();
  EXPECT_EQ(blob, (std::vector<uint8_t>{0, 1, 2, 255}));
  EXPECT_EQ(v["list"], nlohmann::json::parse(R"([1, {"inner": "x"}, []])"));
}

TEST_F(Plist, ReadsFilesThroughTheFileUtilities) {
  files()->setAssetRoot(root_);
  put("res/sheet.plist", "<plist><array><string>a</string></array></plist>");
  EXPECT_EQ(plist::readFile("res/sheet.plist"), nlohmann::json::parse(R"(["a"])"));
  EXPECT_TRUE(plist::readFile("res/missing.plist").is_null());
}

TEST_F(Plist, BrokenDocumentsAreNullWithOneLogLine) {
  const char* cases[] = {
      "<plist><dict><key>a</key></dict></plist>",                         // key without a value
      "<plist><dict><string>a</string></dict></plist>",                   // value without a key
      "<plist><array><key>a</key></array></plist>",                       // key outside a dict
      "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",      // two keys in a row
      "<plist><integer>12x</integer></plist>",                            // bad integer
      "<plist><real>fast</real></plist>",                                 // bad real
      "<plist><data>@@@@</data></plist>",                                 // bad base64
      "<plist><widget/></plist>",                                         // unknown element
      "<plist><string>a<b/></string></plist>",                            // markup inside a value
      "<plist><true/><false/></plist>",                                   // two roots
      "<plist><array>stray</array></plist>",                              // text in a container
      "<plist></plist>",                                                  // no value
      "<plist><array><string>a</string>",                                 // XML error
  };
  for (const char* xml : cases) {
    logcap::clear();
    EXPECT_TRUE(plist::readData(Data::fromString(xml)).is_null()) << xml;
    EXPECT_EQ(logcap::lines().size(), 1u) << xml;
  }
  EXPECT_TRUE(plist::readData(Data()).is_null());
}

TEST_F(Plist, DeepNestingIsRefused) {
  std::string xml = "<plist>";
  for (int i = 0; i < 2000; ++i) xml += "<array>";
  for (int i = 0; i < 2000; ++i) xml += "</array>";
  xml += "</plist>";
  EXPECT_TRUE(plist::readData(Data::fromString(xml)).is_null());
  EXPECT_TRUE(logcap::contains("nested too deeply"));
}

}  // namespace
