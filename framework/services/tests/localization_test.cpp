#include "framework/services/i18n/localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/sprite_frame_cache.h"
#include "engine/test/fixtures.h"
#include "framework/services/config/deployment.h"
#include "framework/services/util/dates.h"
#include "harness_support.h"

using engine::LanguageType;
using engine::logcap::contains;
using zorva::getLang;
using zorva::getLanguageCode;
using zorva::L_FORMAT;
using zorva::L_STR;

namespace {

class LocalizationTest : public svc_test::HarnessTest {
 protected:
  void addFile(const std::string& path, const std::string& text) {
    h().files().addVirtualFile(path, engine::Data::fromString(text));
  }
  bool langStored() { return h().settings().hasKey("lang"); }
};

TEST_F(LocalizationTest, TextsFallBackFromTheLanguageToEnglishToTheKey) {
  // The shipped tables: German leaves "COMING SOON" empty; Japanese ships as "jp.json".
  struct Case {
    LanguageType lang;
    const char* key;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {LanguageType::English, "SETTING", "SETTINGS"},
      {LanguageType::German, "SETTING", "EINSTELLUNGEN"},
      {LanguageType::German, "COMING SOON", "COMING SOON"},
      {LanguageType::German, "March", "März"},
      {LanguageType::Japanese, "SETTING", "設定"},
      {LanguageType::Japanese, "THEME", "THEME"},
      // offered, and the French table leaves this text to English
      {LanguageType::French, "AD_NOT_LOAD", "The video is not ready yet. Please try again later."},
      {LanguageType::Hungarian, "SETTING", "SETTINGS"},  // not offered: English
      {LanguageType::German, "NO SUCH KEY", "NO SUCH KEY"},
      {LanguageType::English, "%1$02dd %2$02dh", "%1$02dd %2$02dh"},
  };
  zorva::loadStrings();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(static_cast<int>(c.lang)));
    zorva::setLang(c.lang);
    EXPECT_EQ(L_STR(c.key), c.expected);
  }
  zorva::setLang(LanguageType::Japanese);
  EXPECT_EQ(getLanguageCode(), "ja") << "the code stays ja though the table is jp.json";
}

TEST_F(LocalizationTest, TranslatedPatternsThatDoNotFitFallBackToEnglishThenToTheKey) {
  addFile("i18n/de.json", R"({"LEVEL %d": "STUFE %s", "GOOD %d": "GUT %d", "BAD %d": "SCHLECHT %n",
                              "%1$02dd %2$02dh": "%1$02dT %2$02dStd"})");
  addFile("i18n/en.json", R"({"LEVEL %d": "LEVEL %d", "BAD %d": "BAD %s", "PRIVACY_DESC": "%s and %s"})");
  zorva::setLang(LanguageType::German);
  EXPECT_EQ(L_FORMAT("LEVEL %d", {5}), "LEVEL 5");
  EXPECT_EQ(L_FORMAT("GOOD %d", {5}), "GUT 5");
  EXPECT_EQ(L_FORMAT("BAD %d", {5}), "BAD 5") << "neither table fits: the key as the pattern";
  EXPECT_EQ(L_FORMAT("WRONG %s", {5}), "WRONG %s") << "nothing fits: the key as it stands";
  EXPECT_EQ(L_FORMAT("PRIVACY_DESC", {"A", "B"}), "A and B");
  EXPECT_EQ(zorva::formatDuration(86400 + 3600 + 61), "01T 01Std");
}

TEST_F(LocalizationTest, TablesMergeInOrderAndSkipEntriesThatAreNotTexts) {
  addFile("mellix/i18n/en.json", R"({"A": "mellix", "B": "mellix", "C": "mellix"})");
  addFile("i18n/en.json", R"({"B": "plain", "C": "", "D": 5, "E": {"x": 1}, "F": "plain"})");
  engine::logcap::clear();
  zorva::loadStrings();
  EXPECT_EQ(L_STR("A"), "mellix");
  EXPECT_EQ(L_STR("B"), "plain");
  EXPECT_EQ(L_STR("C"), "mellix") << "an empty text does not override";
  EXPECT_EQ(L_STR("D"), "D");
  EXPECT_EQ(L_STR("F"), "plain");
  EXPECT_TRUE(contains("2 entries of i18n/en.json are not texts"));

  struct Case {
    const char* text;
    const char* logged;
  };
  for (const Case& c : {Case{R"({"A": "cut)", "cannot parse the string table i18n/en.json"},
                        Case{R"(["A", "B"])", "the string table i18n/en.json is not an object"},
                        Case{"{\"A\": \"\xff\"}", "cannot parse the string table i18n/en.json"}}) {
    SCOPED_TRACE(c.text);
    h().files().clearVirtualFiles();
    addFile("mellix/i18n/en.json", R"({"A": "mellix"})");
    addFile("i18n/en.json", c.text);
    engine::logcap::clear();
    zorva::loadStrings();
    EXPECT_EQ(L_STR("A"), "mellix") << "a broken file contributes nothing";
    EXPECT_TRUE(contains(c.logged));
  }
}

TEST_F(LocalizationTest, ExtraFolderMergesOnceAndJoinsEveryLaterLoad) {
  zorva::setLang(LanguageType::German);
  addFile("event/i18n/en.json", R"({"EVENT": "Event"})");
  addFile("event/i18n/de.json", R"({"EVENT": "Ereignis", "SETTING": "OPTIONEN"})");
  zorva::setExtraStringTableDir("event");
  EXPECT_EQ(L_STR("EVENT"), "Ereignis");
  EXPECT_EQ(L_STR("SETTING"), "OPTIONEN");

  addFile("event/i18n/de.json", R"({"EVENT": "Neu"})");
  zorva::setExtraStringTableDir("event");
  EXPECT_EQ(L_STR("EVENT"), "Ereignis") << "the same folder again is not read again";
  zorva::loadStrings();
  EXPECT_EQ(L_STR("EVENT"), "Neu");
  EXPECT_EQ(L_STR("SETTING"), "EINSTELLUNGEN");
}

class DeviceLanguageTest : public LocalizationTest, public ::testing::WithParamInterface<int> {};

struct DeviceCase {
  const char* code;
  const char* locale;
  int lang;
  const char* languageCode;
  const char* feedback;
  const char* tableFile;
};

const DeviceCase kDeviceCases[] = {
    {"pt", "pt_BR", 11, "pt", "pt", "i18n/pt.json"},
    {"hu", "hu_HU", 0, "en", "en", "i18n/en.json"},
    {"zh", "zh_TW", 20, "zh_TW", "zh", "i18n/zh_TW.json"},
    {"zh", "zh-Hant-HK", 20, "zh_TW", "zh", "i18n/zh_TW.json"},
    {"zh", "zh_CN", 1, "zh", "zh", "i18n/zh.json"},
    {"ja", "ja_JP", 9, "ja", "ja", "i18n/ja.json"},
    {"ar", "ar_EG", 0, "en", "en", "i18n/en.json"},  // Arabic is not offered
};

TEST_P(DeviceLanguageTest, WithoutAStoredLanguageTheDeviceDecides) {
  const DeviceCase& c = kDeviceCases[GetParam()];
  engine::Device::setLocale(c.code, c.locale);
  zorva::resetLocalization();
  EXPECT_EQ(static_cast<int>(getLang()), c.lang);
  EXPECT_EQ(getLanguageCode(), c.languageCode);
  EXPECT_EQ(zorva::getFeedbackLang(), c.feedback);
  EXPECT_EQ(zorva::stringTableFile(getLang()), c.tableFile);
  EXPECT_FALSE(langStored()) << "nothing is stored until the player picks a language";
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceLanguageTest, ::testing::Range(0, static_cast<int>(std::size(kDeviceCases))));

TEST_F(LocalizationTest, ThePortugueseDeviceReadsThePlainTableOverTheFrameworksOwn) {
  engine::Device::setLocale("pt", "pt_PT");
  addFile("mellix/i18n/pt.json", R"({"OK": "ok from mellix", "ONLY": "só mellix"})");
  addFile("i18n/pt.json", R"({"OK": "ok"})");
  zorva::loadStrings();
  EXPECT_EQ(L_STR("OK"), "ok");
  EXPECT_EQ(L_STR("ONLY"), "só mellix");
  EXPECT_FALSE(langStored());
}

TEST_F(LocalizationTest, AStoredLanguageOutsideTheListReadsAsEnglishAndStays) {
  h().settings().setInt("lang", 12);
  zorva::setSupportedLangs({LanguageType::English, LanguageType::German});
  zorva::loadStrings();
  EXPECT_EQ(getLang(), LanguageType::English);
  EXPECT_EQ(zorva::getFeedbackLang(), "en");
  EXPECT_EQ(L_STR("SETTING"), "SETTINGS");
  EXPECT_EQ(h().settings().getInt("lang", -1), 12);
  EXPECT_FALSE(zorva::isRightToLeft(getLang()));
  EXPECT_TRUE(zorva::isRightToLeft(LanguageType::Arabic));
  EXPECT_TRUE(zorva::isRightToLeft(LanguageType::Hebrew));
  EXPECT_TRUE(zorva::isRightToLeft(LanguageType::Persian));
}

class Recorder : public zorva::LanguageChangeListener {
 public:
  std::vector<std::string>* calls = nullptr;
  std::string name;
  std::function<void()> during;
  void onLanguageChanged() override {
    calls->push_back(name + ":" + getLanguageCode());
    if (during) during();
  }
};

TEST_F(LocalizationTest, ChangingTheLanguageStoresReloadsAndTellsEveryoneOnce) {
  // (The game's own listener, the upload of the user information, is tested with the game.)
  std::vector<std::string> calls;
  Recorder a, b;
  a.calls = b.calls = &calls;
  a.name = "a";
  b.name = "b";
  // The first listener removes itself while it is told; the second is still told.
  a.during = [&] { zorva::removeLanguageChangeListener(&a); };
  zorva::registerLanguageChangeListener(&a);
  zorva::registerLanguageChangeListener(&b);
  zorva::loadStrings();

  zorva::setLang(LanguageType::English);
  h().settle();
  EXPECT_THAT(calls, ::testing::IsEmpty());
  EXPECT_FALSE(langStored());

  zorva::setLang(LanguageType::German);
  h().settle();
  EXPECT_THAT(calls, ::testing::ElementsAre("a:de", "b:de"));
  EXPECT_EQ(L_STR("SETTING"), "EINSTELLUNGEN");

  zorva::setLang(LanguageType::Japanese);
  h().settle();
  EXPECT_THAT(calls, ::testing::ElementsAre("a:de", "b:de", "b:ja"));
  // The choice was flushed: a process that dies now still finds it.
  h().kill();
  zorva::resetLocalization();
  EXPECT_EQ(getLang(), LanguageType::Japanese);
}

TEST_F(LocalizationTest, LocalisedImagesNeedALoadedFrame) {
  namespace fixtures = engine::test::fixtures;
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  const auto sheetOf = [&](const std::string& base, const std::string& frame) {
    fixtures::virtualSheet(base, {{frame, {8, 8}}});
    return base + ".plist";
  };
  const std::string de = sheetOf("loc/de", "att_reward/img_setting_de.png");
  const std::string jp = sheetOf("loc/jp", "att_reward/img_setting_jp.png");
  const std::string ja = sheetOf("loc/ja", "att_reward/img_setting_ja.png");

  const std::string name = "att_reward/img_setting_en.png";
  zorva::setLang(LanguageType::German);
  EXPECT_EQ(zorva::getLocalizedImage(name), name) << "no frame loaded";
  ASSERT_TRUE(frames->addSpriteFramesWithFile(de));
  EXPECT_EQ(zorva::getLocalizedImage(name), "att_reward/img_setting_de.png");
  EXPECT_EQ(zorva::getLocalizedImage("_en.png"), "_en.png") << "shorter than 7 characters";
  EXPECT_EQ(zorva::getLocalizedImage("img_EN.png"), "img_EN.png");
  frames->removeSpriteFramesFromFile(de);
  EXPECT_EQ(zorva::getLocalizedImage(name), name) << "the frame went with its sheet";

  zorva::setLang(LanguageType::Japanese);
  ASSERT_TRUE(frames->addSpriteFramesWithFile(jp));
  EXPECT_EQ(zorva::getLocalizedImage(name), "att_reward/img_setting_jp.png");
  ASSERT_TRUE(frames->addSpriteFramesWithFile(ja));
  EXPECT_EQ(zorva::getLocalizedImage(name), "att_reward/img_setting_ja.png");
}

TEST_F(LocalizationTest, LocalisedStringsPickTheCodeThenLowerCaseThenJpThenEnglish) {
  const std::unordered_map<std::string, std::string> texts = {{"en", "hello"}, {"zh_tw", "ni hao"}, {"jp", "konnichiwa"}};
  EXPECT_EQ(zorva::getLocalizedString(texts), "hello");
  zorva::setLang(LanguageType::ChineseTraditional);
  EXPECT_EQ(zorva::getLocalizedString(texts), "ni hao");
  zorva::setLang(LanguageType::Japanese);
  EXPECT_EQ(zorva::getLocalizedString(texts), "konnichiwa");
  zorva::setLang(LanguageType::German);
  EXPECT_EQ(zorva::getLocalizedString(texts), "hello");
  EXPECT_EQ(zorva::getLocalizedString({{"fr", "salut"}}), "");
}

TEST(LanguageTableTest, NamesAndFontCoverage) {
  EXPECT_EQ(zorva::getLangName(LanguageType::German), "Deutsch");
  EXPECT_EQ(zorva::getLangName(LanguageType::ChineseTraditional), "繁體中文");
  EXPECT_EQ(zorva::getLangName(LanguageType::Hungarian), "");
  EXPECT_EQ(zorva::getLangName(static_cast<LanguageType>(99)), "");
  int nunito = 0;
  for (int t = 0; t <= 36; ++t) nunito += zorva::isSupportedByNunito(static_cast<LanguageType>(t));
  EXPECT_EQ(nunito, 23);
  EXPECT_FALSE(zorva::isSupportedByNunito(LanguageType::Japanese));
  EXPECT_THAT(zorva::getSupportedLangs(),
              ::testing::ElementsAre(LanguageType::English, LanguageType::Russian, LanguageType::Japanese,
                                     LanguageType::German, LanguageType::Romansh, LanguageType::French,
                                     LanguageType::Korean, LanguageType::Portuguese, LanguageType::Spanish,
                                     LanguageType::Italian, LanguageType::Dutch, LanguageType::Polish,
                                     LanguageType::ChineseTraditional, LanguageType::Chinese));
}

}  // namespace
