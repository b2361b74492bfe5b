#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "framework/services/config/deployment.h"
#include "game/social/deeplink_helper.h"

namespace {

// A ready helper whose redeem handler and store-link opener record what they were handed.
class DeeplinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    DeeplinkHelper::reset();
    zorva::deployment().siteHosts = {"www.crodmere.example", "www.crodmere.test"};
    DeeplinkHelper::setRedeemHandler([this](const std::string& token) { redeemed.push_back(token); });
    DeeplinkHelper::setStoreLinkOpener([this] { ++storeOpened; });
  }
  void TearDown() override {
    DeeplinkHelper::reset();
    zorva::deployment().siteHosts.clear();
    engine::logcap::setEcho(true);
  }

  engine::test::Harness h;
  std::vector<std::string> redeemed;
  int storeOpened = 0;
};

TEST_F(DeeplinkTest, OnlyTheGamesLinksAreTakenAndEachActsByItsRule) {
  struct Case {
    const char* url;
    bool accepted;
    const char* redeems;  // null: nothing redeemed
    bool store;
  };
  const std::string longest(DeeplinkHelperImpl::kMaxTokenBytes, 'k');
  const std::string tooLong = longest + "k";
  const std::string longLink = "kaldorcrodmere://b/" + longest;
  const std::string tooLongLink = "kaldorcrodmere://b/" + tooLong;
  const Case cases[] = {
      {"kaldorcrodmere://b/ABC", true, "ABC", false},
      {"KALDORCRODMERE://b/ABC", true, "ABC", false},  // Url lower-cases the scheme
      {"kaldorcrodmere://b/ABC/more", true, "ABC/more", false},
      {"kaldorcrodmere://b/", true, nullptr, false},
      {"kaldorcrodmere://b", true, nullptr, false},
      {"kaldorcrodmere://c/ABC", true, nullptr, false},
      {"kaldorcrodmere://b/%00x", true, nullptr, false},
      {"kaldorcrodmere://b/..", true, nullptr, false},
      {longLink.c_str(), true, longest.c_str(), false},
      {tooLongLink.c_str(), true, nullptr, false},
      {"https://www.crodmere.example/b/T1", true, "T1", false},
      {"https://www.crodmere.test/b/T2/extra/x", true, "T2", false},
      {"https://WWW.Crodmere.Example/b/T3", true, "T3", false},
      {"https://www.crodmere.example/b/a%2Fb", true, "a", false},  // the escape decodes to a separator
      {"https://www.crodmere.example/b", true, nullptr, false},
      {"https://www.crodmere.example/b/", true, nullptr, false},
      {"https://www.crodmere.example/open_market", true, nullptr, true},
      {"https://www.crodmere.example/OpenMarket/", true, nullptr, true},
      {"https://www.crodmere.example/Open_Market", true, nullptr, false},
      {"https://www.crodmere.example/x/open_market", true, nullptr, false},
      {"https://www.crodmere.example.evil/b/T", false, nullptr, false},
      {"https://evil.example/b/T", false, nullptr, false},
      {"http://www.crodmere.example/b/T", false, nullptr, false},
      {"kaldor://b/T", false, nullptr, false},
      {"", false, nullptr, false},
      {"not a link at all", false, nullptr, false},
      {"https://[::1/b/T", false, nullptr, false},
  };
  DeeplinkHelper::openPendingUrl();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    redeemed.clear();
    storeOpened = 0;
    EXPECT_EQ(DeeplinkHelper::canOpen(c.url), c.accepted);
    EXPECT_EQ(DeeplinkHelper::open(c.url), c.accepted);
    EXPECT_EQ(redeemed, c.redeems ? std::vector<std::string>{c.redeems} : std::vector<std::string>{});
    EXPECT_EQ(storeOpened, c.store ? 1 : 0);
  }
}

TEST_F(DeeplinkTest, AColdStartKeepsTheNewestLinkUntilTheGameIsReady) {
  EXPECT_TRUE(DeeplinkHelper::open("kaldorcrodmere://b/FIRST"));
  EXPECT_TRUE(DeeplinkHelper::open("https://www.crodmere.example/b/SECOND"));
  EXPECT_FALSE(DeeplinkHelper::open("https://evil.example/b/THIRD")) << "a foreign link is refused";
  EXPECT_TRUE(redeemed.empty()) << "nothing is acted on before the home scene is ready";
  EXPECT_EQ(DeeplinkHelper::pendingUrl(), "https://www.crodmere.example/b/SECOND");

  EXPECT_TRUE(DeeplinkHelper::openPendingUrl());
  EXPECT_EQ(redeemed, std::vector<std::string>{"SECOND"});
  EXPECT_TRUE(DeeplinkHelper::pendingUrl().empty());
  EXPECT_FALSE(DeeplinkHelper::openPendingUrl()) << "the kept link is opened once";

  // Ready stays: a link on a game scene is opened at once.
  EXPECT_TRUE(DeeplinkHelper::open("kaldorcrodmere://b/WARM"));
  EXPECT_EQ(redeemed, (std::vector<std::string>{"SECOND", "WARM"}));
}

TEST_F(DeeplinkTest, WithoutTheHooksALinkOnlyLogs) {
  DeeplinkHelper::setRedeemHandler(nullptr);
  DeeplinkHelper::setStoreLinkOpener(nullptr);
  DeeplinkHelper::openPendingUrl();
  EXPECT_TRUE(DeeplinkHelper::open("kaldorcrodmere://b/ABC"));
  EXPECT_TRUE(engine::logcap::contains("[Deeplink] no redeem store to take the token"));
  EXPECT_TRUE(DeeplinkHelper::open("https://www.crodmere.example/open_market"));
  EXPECT_TRUE(engine::logcap::contains("[Deeplink] no store-update popup to open"));
}

}  // namespace
