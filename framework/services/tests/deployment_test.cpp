#include "framework/services/config/deployment.h"

#include <gtest/gtest.h>

#include <fstream>

#include "harness_support.h"
#include "platform/stats.h"

using engine::logcap::contains;

namespace {

class DeploymentTest : public svc_test::HarnessTest {};

TEST_F(DeploymentTest, TheShippedFileGivesEveryAddressAndEveryAttributionToken) {
  engine::logcap::clear();
  ASSERT_TRUE(zorva::loadDeployment());
  const std::string& base = zorva::kBaseUrl();
  ASSERT_GE(base.size(), 13u);
  EXPECT_EQ(base.rfind("https://", 0), 0u);
  EXPECT_EQ(base.substr(base.size() - 5), "/api/");
  EXPECT_EQ(zorva::kPrivacyUrl().rfind("https://", 0), 0u);
  EXPECT_NE(zorva::kPrivacyUrl().find("/privacy.html"), std::string::npos);
  EXPECT_NE(zorva::kTermsUrl().find("/useragreement.html"), std::string::npos);
  EXPECT_FALSE(zorva::deployment().defaultAvatarUrl.empty());
  EXPECT_EQ(zorva::deployment().cheatPassword.size(), 8u);
  EXPECT_EQ(zorva::kFeedbackUrl().rfind("https://", 0), 0u);
  EXPECT_EQ(zorva::kGetTokenUrl().rfind("https://", 0), 0u);
  EXPECT_EQ(zorva::kMd5Key().size(), 16u);
  EXPECT_EQ(zorva::deployment().fileServiceApiKey.size(), 16u);
  for (const std::string& name : adjustEventNames()) EXPECT_NE(getAdjustKey(name.c_str()), nullptr) << name;
  // Nothing of what was read reaches the log.
  for (const auto& line : engine::logcap::lines()) {
    EXPECT_EQ(line.text.find(base), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(getAdjustKey("Game_enter")), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(zorva::deployment().cheatPassword), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(zorva::kMd5Key()), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(zorva::deployment().fileServiceApiKey), std::string::npos) << line.text;
  }
}

TEST_F(DeploymentTest, MissingMalformedAndMistypedFilesAreLoggedWithoutTheirValues) {
  engine::logcap::clear();
  EXPECT_FALSE(zorva::loadDeployment("config/none.json"));
  EXPECT_TRUE(contains("[Deployment] cannot read config/none.json"));

  h().files().addVirtualFile("config/broken.json", engine::Data::fromString("{\"api_base_url\": \"https://sec"));
  EXPECT_FALSE(zorva::loadDeployment("config/broken.json"));
  EXPECT_TRUE(contains("config/broken.json is not a JSON object"));

  h().files().addVirtualFile("config/mixed.json",
                             engine::Data::fromString(R"({"api_base_url": 42, "privacy_url": "https://p.example/x",
                                                          "adjust_event_tokens": {"Game_enter": "TOOLONGTOKEN"}})"));
  zorva::deployment().baseUrl = "kept";
  EXPECT_TRUE(zorva::loadDeployment("config/mixed.json"));
  EXPECT_EQ(zorva::kBaseUrl(), "kept");
  EXPECT_EQ(zorva::kPrivacyUrl(), "https://p.example/x");
  EXPECT_TRUE(contains("api_base_url is not a text"));
  EXPECT_TRUE(contains("attribution token of Game_enter is malformed"));
  EXPECT_FALSE(contains("TOOLONGTOKEN"));
  EXPECT_FALSE(contains("sec"));
}

TEST_F(DeploymentTest, ThePuzzlesPerExperimentReplyAreACountOrKeepTheirValue) {
  ASSERT_TRUE(zorva::loadDeployment());
  EXPECT_EQ(zorva::deployment().maxPuzzlesPerExperimentReply, 500);
  struct Case {
    const char* value;
    int kept;
  };
  const Case cases[] = {{"0", 0}, {"12", 12}, {"-1", 500}, {"2.5", 500}, {"\"40\"", 500}, {"4294967296", 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    zorva::deployment().maxPuzzlesPerExperimentReply = 500;
    engine::logcap::clear();
    h().files().addVirtualFile("config/count.json", engine::Data::fromString(
                                                        std::string(R"({"max_puzzles_per_experiment_reply": )") +
                                                        c.value + "}"));
    EXPECT_TRUE(zorva::loadDeployment("config/count.json"));
    EXPECT_EQ(zorva::deployment().maxPuzzlesPerExperimentReply, c.kept);
    EXPECT_EQ(contains("max_puzzles_per_experiment_reply is not a count"), c.kept == 500);
  }
}

}  // namespace
