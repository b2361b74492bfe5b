#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"

using namespace engine;
namespace fx = engine::test::fixtures;

namespace {

RefPtr<Image> decoded(const Data& d) {
  RefPtr<Image> img(new Image());
  img->release();  // the RefPtr holds the only reference
  EXPECT_TRUE(img->initWithImageData(d.bytes(), d.size()));
  return img;
}

struct DecodeCase {
  const char* what;
  Data (*make)();
  Image::FileType type;
  PixelFormat format;
  int channels;
  bool exact;  // lossless: every channel comes back as encoded
};

// The pixel of the fixture pattern at (x, y): r, g, b, a.
std::vector<int> expectedPixel(int x, int y) { return {x & 0xff, y & 0xff, 0x80, 0xff - ((x + y) & 0x7f)}; }

}  // namespace

TEST(ImageDecode, EachFormatGivesItsSizePixelFormatAndPixels) {
  const DecodeCase cases[] = {
      {"png rgba", [] { return fx::png(7, 5); }, Image::FileType::PNG, PixelFormat::RGBA8888, 4, true},
      {"png rgb", [] { return fx::png(7, 5, fx::PngColor::RGB); }, Image::FileType::PNG, PixelFormat::RGB888, 3, true},
      {"png grey", [] { return fx::png(7, 5, fx::PngColor::Gray); }, Image::FileType::PNG, PixelFormat::I8, 1, true},
      {"png grey+alpha", [] { return fx::png(7, 5, fx::PngColor::GrayAlpha); }, Image::FileType::PNG,
       PixelFormat::AI88, 2, false},
      {"png palette", [] { return fx::png(7, 5, fx::PngColor::Palette); }, Image::FileType::PNG,
       PixelFormat::RGB888, 3, false},
      {"jpeg", [] { return fx::jpeg(7, 5); }, Image::FileType::JPEG, PixelFormat::RGB888, 3, false},
      {"jpeg grey", [] { return fx::jpeg(7, 5, true); }, Image::FileType::JPEG, PixelFormat::I8, 1, false},
      {"webp alpha", [] { return fx::webp(7, 5); }, Image::FileType::WebP, PixelFormat::RGBA8888, 4, true},
      {"webp opaque", [] { return fx::webp(7, 5, false); }, Image::FileType::WebP, PixelFormat::RGB888, 3, true},
  };
  test::Harness h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Image> img = decoded(c.make());
    EXPECT_EQ(img->getWidth(), 7);
    EXPECT_EQ(img->getHeight(), 5);
    EXPECT_EQ(img->getFileType(), c.type);
    EXPECT_EQ(img->getPixelFormat(), c.format) << pixelFormatName(img->getPixelFormat());
    EXPECT_FALSE(img->isCompressed());
    ASSERT_EQ(img->getDataLen(), size_t{7} * 5 * c.channels);
    // Rows run from the top: the pixel at (6, 4) is the last one.
    const uint8_t* last = img->getData() + (4 * 7 + 6) * c.channels;
    std::vector<int> want = expectedPixel(6, 4);
    if (c.exact) {
      for (int ch = 0; ch < c.channels; ++ch) EXPECT_EQ(last[ch], want[ch]) << "channel " << ch;
    } else if (c.format == PixelFormat::RGB888 && c.type == Image::FileType::PNG) {
      EXPECT_EQ(last[0], 6);  // palette entry 6 is (6, 6, 0x80)
      EXPECT_EQ(last[1], 6);
    } else if (c.format == PixelFormat::AI88) {
      EXPECT_EQ(last[0], want[0]);
      EXPECT_EQ(last[1], want[3]);
    } else {
      EXPECT_NEAR(last[0], want[0], 12);  // lossy: close, not equal
    }
  }
}

TEST(ImageDecode, ReadsFilesThroughTheFileSystemAndRecordsThePath) {
  test::Harness h;
  fx::virtualFile("pics/a.webp", fx::webp(33, 17));
  RefPtr<Image> img(new Image());
  img->release();
  ASSERT_TRUE(img->initWithImageFile("pics/a.webp"));
  EXPECT_EQ(img->getWidth(), 33);
  EXPECT_EQ(img->getHeight(), 17);
  EXPECT_EQ(img->getFilePath(), "pics/a.webp");
}

TEST(ImageDecode, CompressedTexturesKeepTheirBytesAndReadTheirSize) {
  test::Harness h;
  // An ETC1 file: "PKM 10", type, padded size, then the picture's own size (big-endian).
  std::vector<uint8_t> pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 0x84, 0, 0x44, 0, 0x81, 0, 0x42};
  pkm.resize(pkm.size() + 64, 0);  // the payload is not looked at
  RefPtr<Image> img = decoded(Data(pkm.data(), pkm.size()));
  EXPECT_TRUE(img->isCompressed());
  EXPECT_EQ(img->getPixelFormat(), PixelFormat::Compressed);
  EXPECT_EQ(img->getWidth(), 129);
  EXPECT_EQ(img->getHeight(), 66);
  EXPECT_EQ(img->getDataLen(), pkm.size());
}

TEST(ImageDecode, BrokenInputFailsWithOneLogLineNamingTheFile) {
  test::Harness h;
  logcap::setEcho(false);
  Data good = fx::png(16, 16);
  Data goodJpeg = fx::jpeg(128, 128);
  struct Case {
    const char* what;
    std::string path;
    Data bytes;
    bool present = true;
  } cases[] = {
      {"missing", "bad/missing.png", {}, false},
      {"empty", "bad/empty.png", {}},
      {"garbage", "bad/garbage.png", Data::fromString("this is not a picture at all")},
      {"png cut short", "bad/cut.png", Data(good.bytes(), good.size() / 2)},
      {"png with a broken body", "bad/crc.png", [&] {
         std::vector<uint8_t> b = good.vector();
         for (size_t i = 40; i < b.size() - 20; ++i) b[i] ^= 0x5a;
         return Data(std::move(b));
       }()},
      {"jpeg cut short", "bad/cut.jpg", Data(goodJpeg.bytes(), goodJpeg.size() * 3 / 4)},
      {"webp header only", "bad/cut.webp", Data(fx::webp(16, 16).bytes(), 20)},
      {"pkm header cut short", "bad/cut.pkm", Data::fromString("PKM 10")},
      {"wider than any texture", "bad/wide.png", fx::png(Image::kMaxSide + 1, 1, fx::PngColor::Gray)},
  };
  for (auto& c : cases)
    if (c.present) fx::virtualFile(c.path, c.bytes);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    logcap::clear();
    RefPtr<Image> img(new Image());
    img->release();
    EXPECT_FALSE(img->initWithImageFile(c.path));
    auto lines = logcap::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(c.path), std::string::npos) << lines[0].text;
  }
  logcap::setEcho(true);
}
