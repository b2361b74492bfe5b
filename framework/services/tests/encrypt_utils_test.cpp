#include "framework/services/crypto/encrypt_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"

using zorva::EncryptUtils;

namespace {

std::string hex(const engine::Data& d) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < d.size(); ++i) {
    out += kHex[d.bytes()[i] >> 4];
    out += kHex[d.bytes()[i] & 15];
  }
  return out;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint32_t size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

TEST(EncryptUtilsTest, Rc4MatchesThePublishedVectors) {
  struct Case { std::string key, plain, cipher; };
  const Case cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
      // 40-bit key 0102030405: the first 16 bytes of its key stream.
      {std::string("\x01\x02\x03\x04\x05"), std::string(16, '\0'), "b2396305f03dc027ccc3524a0a1118a8"},
  };
  for (const auto& c : cases) {
    const engine::Data cipher = EncryptUtils::RC4_Encrypt(bytes(c.plain), size(c.plain), bytes(c.key), size(c.key));
    EXPECT_EQ(hex(cipher), c.cipher) << c.plain;
    const engine::Data plain = EncryptUtils::RC4_Decrypt(cipher.bytes(), static_cast<uint32_t>(cipher.size()),
                                                         bytes(c.key), size(c.key));
    EXPECT_EQ(plain.text(), c.plain);
  }
}

TEST(EncryptUtilsTest, Rc4RefusesKeysOutsideOneTo256BytesAndEmptyInput) {
  engine::logcap::setEcho(false);
  const std::string data = "payload";
  const std::string longest(256, 'k');
  EXPECT_EQ(EncryptUtils::RC4_Encrypt(bytes(data), size(data), bytes(longest), 256).size(), data.size());
  EXPECT_TRUE(EncryptUtils::RC4_Encrypt(bytes(data), size(data), bytes(longest), 0).isNull());
  EXPECT_TRUE(EncryptUtils::RC4_Encrypt(bytes(data), size(data), nullptr, 4).isNull());
  const std::string tooLong(257, 'k');
  EXPECT_TRUE(EncryptUtils::RC4_Encrypt(bytes(data), size(data), bytes(tooLong), 257).isNull());
  EXPECT_TRUE(EncryptUtils::RC4_Encrypt(nullptr, 4, bytes(longest), 4).isNull());
  EXPECT_TRUE(engine::logcap::contains("[RC4] refused"));
  EXPECT_TRUE(EncryptUtils::RC4_Encrypt(bytes(data), 0, bytes(longest), 4).isNull());
  engine::logcap::setEcho(true);
}

TEST(EncryptUtilsTest, XxteaRoundTripsThroughTheEngineModule) {
  const std::string key = "0123456789abcdef";
  const std::string data = "some bytes to keep";
  const engine::Data sealed = EncryptUtils::xxtea_Encrypt(bytes(data), size(data), bytes(key), size(key));
  ASSERT_FALSE(sealed.isNull());
  EXPECT_NE(sealed.text(), data);
  const engine::Data opened =
      EncryptUtils::xxtea_Decrypt(sealed.bytes(), static_cast<uint32_t>(sealed.size()), bytes(key), size(key));
  EXPECT_EQ(opened.text(), data);
  const std::string other = "fedcba9876543210";
  EXPECT_NE(EncryptUtils::xxtea_Decrypt(sealed.bytes(), static_cast<uint32_t>(sealed.size()), bytes(other),
                                        size(other))
                .text(),
            data);
}

}  // namespace
