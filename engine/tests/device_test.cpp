#include <gtest/gtest.h>

#include "engine/platform/device.h"

using namespace engine;

namespace {

TEST(Device, HoldsLocaleAndDensityWithDefaults) {
  Device::resetDefaults();
  EXPECT_EQ(Device::languageCode(), "en");
  EXPECT_EQ(Device::fullLocale(), "en_US");
  EXPECT_EQ(Device::getDPI(), 320);
  Device::setLocale("pt", "pt_BR");
  Device::setDPI(480);
  EXPECT_EQ(Device::languageCode(), "pt");
  EXPECT_EQ(Device::fullLocale(), "pt_BR");
  EXPECT_EQ(Device::getDPI(), 480);
  Device::resetDefaults();
  EXPECT_EQ(Device::languageCode(), "en");
}

TEST(Device, LanguageFromLocale) {
  struct Case {
    const char* code;
    const char* locale;
    LanguageType want;
  };
  const Case cases[] = {
      {"en", "en_US", LanguageType::English},
      {"zh", "zh_CN", LanguageType::Chinese},
      {"zh", "zh_TW", LanguageType::ChineseTraditional},
      {"zh", "zh-Hant-HK", LanguageType::ChineseTraditional},
      {"zh", "zh_#Hant", LanguageType::ChineseTraditional},
      {"zh", "zh_HK", LanguageType::Chinese},
      {"zh", "zh_tw", LanguageType::Chinese},  // case-sensitive
      {"zh", "zh-hant", LanguageType::Chinese},
      {"zh", "", LanguageType::Chinese},
      {"fr", "fr_CA", LanguageType::French},
      {"ja", "ja_JP", LanguageType::Japanese},
      {"hu", "hu_HU", LanguageType::Hungarian},
      {"nb", "nb_NO", LanguageType::Norwegian},
      {"no", "no_NO", LanguageType::English},
      {"he", "he_IL", LanguageType::Hebrew},
      {"iw", "iw_IL", LanguageType::Hebrew},
      {"id", "id_ID", LanguageType::Indonesian},
      {"in", "in_ID", LanguageType::Indonesian},
      {"fil", "fil_PH", LanguageType::Filipino},
      {"tl", "tl_PH", LanguageType::Filipino},
      {"fi", "fi_FI", LanguageType::Finnish},
      {"fin", "", LanguageType::Finnish},  // two letters decide, except for "fil"
      {"pt_BR", "pt_BR", LanguageType::Portuguese},
      {"cs", "cs_CZ", LanguageType::Czech},
      {"fa", "fa_IR", LanguageType::Persian},
      {"kk", "kk_KZ", LanguageType::Kazakh},
      {"bn", "bn_BD", LanguageType::Bengali},
      {"rm", "rm_CH", LanguageType::Romansh},
      {"f", "", LanguageType::English},
      {"", "", LanguageType::English},
      {"FR", "FR", LanguageType::English},
      {"xx", "xx_YY", LanguageType::English},
      {"sw", "sw_KE", LanguageType::English},
  };
  for (const Case& c : cases)
    EXPECT_EQ(deviceLanguageFromLocale(c.code, c.locale), c.want) << c.code << " / " << c.locale;
}

}  // namespace
