#include "engine/test/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include "engine/platform/file_system.h"

namespace engine::test::fixtures {

namespace {

uint8_t red(int x) { return static_cast<uint8_t>(x & 0xff); }
uint8_t green(int y) { return static_cast<uint8_t>(y & 0xff); }
uint8_t alpha(int x, int y) { return static_cast<uint8_t>(0xff - ((x + y) & 0x7f)); }

// Rows from the top with `channels` of r, g, b, a (the first `channels` of them).
std::vector<uint8_t> pattern(int w, int h, int channels) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
  size_t i = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v[4] = {red(x), green(y), 0x80, alpha(x, y)};
      for (int c = 0; c < channels; ++c) px[i++] = v[c];
    }
  return px;
}

struct PngSink {
  std::vector<uint8_t> bytes;
};

void pngWrite(png_structp png, png_bytep data, png_size_t len) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + len);
}
void pngFlush(png_structp) {}

bool encodePng(int w, int h, PngColor color, const std::vector<uint8_t>& px, int channels,
               std::vector<png_bytep>& rows, std::vector<png_color>& palette, PngSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, pngWrite, pngFlush);
  int type = PNG_COLOR_TYPE_RGB_ALPHA;
  switch (color) {
    case PngColor::RGBA: type = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case PngColor::RGB: type = PNG_COLOR_TYPE_RGB; break;
    case PngColor::Gray: type = PNG_COLOR_TYPE_GRAY; break;
    case PngColor::GrayAlpha: type = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case PngColor::Palette: type = PNG_COLOR_TYPE_PALETTE; break;
  }
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (color == PngColor::Palette) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(px.data()) + static_cast<size_t>(y) * w * channels;
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

Data png(int width, int height, PngColor color) {
  int channels = 4;
  std::vector<uint8_t> px;
  std::vector<png_color> palette;
  switch (color) {
    case PngColor::RGBA: channels = 4; px = pattern(width, height, 4); break;
    case PngColor::RGB: channels = 3; px = pattern(width, height, 3); break;
    case PngColor::Gray: channels = 1; px = pattern(width, height, 1); break;
    case PngColor::GrayAlpha: {
      channels = 2;
      std::vector<uint8_t> rgba = pattern(width, height, 4);
      for (size_t i = 0; i < rgba.size(); i += 4) {
        px.push_back(rgba[i]);
        px.push_back(rgba[i + 3]);
      }
      break;
    }
    case PngColor::Palette:
      // Index = column & 0xff into a palette of 256 greys.
      channels = 1;
      px = pattern(width, height, 1);
      for (int i = 0; i < 256; ++i) palette.push_back({static_cast<png_byte>(i), static_cast<png_byte>(i), 0x80});
      break;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  PngSink sink;
  if (!encodePng(width, height, color, px, channels, rows, palette, &sink)) {
    ADD_FAILURE() << "fixtures::png: cannot encode " << width << "x" << height;
    return {};
  }
  return Data(std::move(sink.bytes));
}

Data jpeg(int width, int height, bool gray) {
  int channels = gray ? 1 : 3;
  std::vector<uint8_t> px = pattern(width, height, channels);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = channels;
  cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = px.data() + static_cast<size_t>(cinfo.next_scanline) * width * channels;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Data d(out, size);
  std::free(out);
  return d;
}

Data webp(int width, int height, bool withAlpha) {
  std::vector<uint8_t> px = pattern(width, height, withAlpha ? 4 : 3);
  uint8_t* out = nullptr;
  size_t size = withAlpha ? WebPEncodeLosslessRGBA(px.data(), width, height, width * 4, &out)
                          : WebPEncodeLosslessRGB(px.data(), width, height, width * 3, &out);
  if (size == 0) {
    ADD_FAILURE() << "fixtures::webp: cannot encode " << width << "x" << height;
    return {};
  }
  Data d(out, size);
  WebPFree(out);
  return d;
}

Sheet sheet(const std::vector<SheetFrame>& frames, const std::string& textureFileName) {
  Sheet s;
  float x = 0, h = 1;
  std::string entries;
  for (const auto& f : frames) {
    float tw = f.rotated ? f.size.height : f.size.width;
    float th = f.rotated ? f.size.width : f.size.height;
    Rect r(x, 0, f.size.width, f.size.height);
    s.rects.push_back(r);
    Size source = f.sourceSize == Size{} ? f.size : f.sourceSize;
    entries += "    <key>" + escaped(f.name) + "</key>\n    <dict>\n";
    entries += "      <key>frame</key><string>{{" + num(r.origin.x) + "," + num(r.origin.y) + "},{" + num(r.size.width) +
               "," + num(r.size.height) + "}}</string>\n";
    entries += "      <key>offset</key><string>{" + num(f.offset.x) + "," + num(f.offset.y) + "}</string>\n";
    entries += std::string("      <key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>") + "\n";
    entries += "      <key>sourceColorRect</key><string>{{0,0},{" + num(f.size.width) + "," + num(f.size.height) +
               "}}</string>\n";
    entries += "      <key>sourceSize</key><string>{" + num(source.width) + "," + num(source.height) + "}</string>\n";
    entries += "    </dict>\n";
    x += tw;
    h = std::max(h, th);
  }
  s.textureSize = Size(std::max(x, 1.f), h);
  s.png = png(static_cast<int>(s.textureSize.width), static_cast<int>(s.textureSize.height));
  std::string meta = "    <key>format</key><integer>2</integer>\n";
  meta += "    <key>size</key><string>{" + num(s.textureSize.width) + "," + num(s.textureSize.height) + "}</string>\n";
  if (!textureFileName.empty()) meta += "    <key>textureFileName</key><string>" + escaped(textureFileName) + "</string>\n";
  s.plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n" +
            entries + "  </dict>\n  <key>metadata</key>\n  <dict>\n" + meta + "  </dict>\n</dict>\n</plist>\n";
  return s;
}

void virtualFile(const std::string& path, Data bytes) { FileSystem::getInstance()->addVirtualFile(path, std::move(bytes)); }

void virtualFile(const std::string& path, const std::string& text) { virtualFile(path, Data::fromString(text)); }

Sheet virtualSheet(const std::string& base, const std::vector<SheetFrame>& frames) {
  Sheet s = sheet(frames);
  virtualFile(base + ".plist", s.plist);
  virtualFile(base + ".png", s.png);
  return s;
}

}  // namespace engine::test::fixtures
