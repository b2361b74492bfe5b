// What the game installs at launch for the layers below it: a button click plays the game's
// click sound, and a change of language uploads the user information with the session token.
#include "app/launch/game_hooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/sounds.h"
#include "engine/scene/scene.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "platform/tests/online_support.h"
#include "platform/user_info_tracker.h"

namespace {

using ::testing::ElementsAre;
using engine::LanguageType;

class GameHooksTest : public online_test::OnlineTest {
 protected:
  int clicks() const {
    return static_cast<int>(std::count_if(h.audio().begin(), h.audio().end(), [](const auto& r) {
      return r.op == "play" && r.file == Sounds::kEffectFiles[Sounds::kClick];
    }));
  }
};

TEST_F(GameHooksTest, AButtonClickPlaysTheGamesClickSoundUnlessSoundIsOff) {
  h.files().addVirtualFile(Sounds::kEffectFiles[Sounds::kClick], engine::Data::fromString("sound"));
  engine::Scene* scene = engine::Scene::create();
  h.runScene(scene);
  auto* button = zorva::FlatButton::create();
  button->setContentSize({100, 60});
  button->setPosition({375, 667});
  scene->addChild(button);
  int calls = 0;
  button->setCallBack([&] { ++calls; });

  h.tapNode(button);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clicks(), 1);

  Settings::set(Settings::kSoundOn, false);
  h.advance(0.6f);
  h.tapNode(button);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(clicks(), 1);
}

TEST_F(GameHooksTest, AChangeOfLanguageUploadsTheUserInformationOnceEvenWhenInstalledTwice) {
  installGameHooks();
  signIn("tok");
  h.settings().setString(zorva::UserInfoTracker::kFirebasePushTokenKey, "push");
  std::vector<std::string> uploaded;
  std::vector<std::string> tokens;
  h.http().on("POST", "/api/user/extInfo", [&](const engine::test::Request& r) {
    uploaded.push_back(nlohmann::json::parse(r.body.text()).value("language", "?"));
    tokens.push_back(r.header("X-KDB-SESSION-TOKEN"));
    return engine::test::Reply(200, "{}");
  });

  zorva::setLang(LanguageType::English);
  h.settle();
  EXPECT_THAT(uploaded, ::testing::IsEmpty());

  zorva::setLang(LanguageType::German);
  h.settle();
  zorva::setLang(LanguageType::Japanese);
  h.settle();
  EXPECT_THAT(uploaded, ElementsAre("de", "ja"));
  EXPECT_THAT(tokens, ElementsAre("tok", "tok"));
}

}  // namespace
