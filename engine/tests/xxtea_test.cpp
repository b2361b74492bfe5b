#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/xxtea.h"

using namespace engine;

namespace {

const std::string kKey = "0123456789abcdef";

Data enc(const std::string& text, const std::string& key = kKey) {
  return xxtea::encrypt(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                        reinterpret_cast<const uint8_t*>(key.data()), uint32_t(key.size()));
}

Data dec(const std::vector<uint8_t>& bytes, const std::string& key = kKey) {
  return xxtea::decrypt(bytes.data(), uint32_t(bytes.size()), reinterpret_cast<const uint8_t*>(key.data()),
                        uint32_t(key.size()));
}

TEST(Xxtea, RoundTripsEverySizeWithTheLengthWordAtTheEnd) {
  for (size_t m = 1; m <= 41; ++m) {
    std::string text;
    for (size_t i = 0; i < m; ++i) text.push_back(char('a' + i % 26));
    Data c = enc(text);
    EXPECT_EQ(c.size(), 4 * ((m + 3) / 4 + 1)) << m;
    EXPECT_NE(c.text().substr(0, m), text) << m;
    EXPECT_EQ(dec(c.vector()).text(), text) << m;
  }
}

TEST(Xxtea, MatchesTheReferenceCipherOnAFixedVector) {
  // 17 bytes: five data words (the last padded with zeros) and the length word 17.
  Data c = enc("hello, tile world");
  static const uint8_t kExpected[] = {0x04, 0xec, 0x79, 0x5a, 0xbd, 0x01, 0x38, 0xc0, 0x5a, 0x59, 0x34, 0xa8,
                                      0xe8, 0x62, 0x2c, 0x88, 0x5e, 0x35, 0x4b, 0x7c, 0x9a, 0x2b, 0x6b, 0xfb};
  EXPECT_EQ(c, Data(kExpected, sizeof kExpected));
}

TEST(Xxtea, WrongKeyTamperingAndBadLengthsYieldNothing) {
  const std::string text = "a legacy save of some length";
  Data c = enc(text);
  EXPECT_TRUE(dec(c.vector(), "fedcba9876543210").isNull());

  std::vector<uint8_t> longer = c.vector();
  longer.insert(longer.end(), {1, 2, 3, 4});
  EXPECT_TRUE(dec(longer).isNull()) << "an extra word changes the length word";
  std::vector<uint8_t> shorter(c.vector().begin(), c.vector().end() - 4);
  EXPECT_TRUE(dec(shorter).isNull());

  // Inputs of one word or less never give a plaintext, whatever they hold.
  for (uint32_t w : {0u, 1u, 4u, 0xFFFFFFFDu, 0xFFFFFFFFu}) {
    std::vector<uint8_t> one{uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
    EXPECT_TRUE(dec(one).isNull()) << w;
    EXPECT_TRUE(dec(std::vector<uint8_t>(one.begin(), one.begin() + 2)).isNull()) << w;
  }
  EXPECT_TRUE(dec({}).isNull());
  EXPECT_TRUE(enc("").isNull());
}

TEST(Xxtea, ShortKeysArePaddedWithZeroBytesAndLongOnesCut) {
  const std::string text = "padding";
  EXPECT_EQ(enc(text, "abc"), enc(text, std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
  EXPECT_EQ(enc(text, kKey + "ignored"), enc(text, kKey));
  EXPECT_EQ(dec(enc(text, "abc").vector(), "abc").text(), text);
  const uint8_t byte = 1;
  EXPECT_TRUE(xxtea::encrypt(&byte, 1, nullptr, 0).isNull()) << "there is no built-in key";
}

}  // namespace
