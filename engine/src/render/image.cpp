#include "engine/render/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <webp/decode.h>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace engine {

namespace {

// What a decoder hands back; owned by the caller so that nothing with a destructor lives in a
// frame that a longjmp out of libpng or libjpeg skips.
struct Decoded {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::RGBA8888;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t*> rows;
  bool cutShort = false;
  char error[256] = {};
};

void setError(Decoded* out, const char* text) { std::snprintf(out->error, sizeof out->error, "%s", text); }

bool sizeAcceptable(int64_t w, int64_t h, Decoded* out) {
  if (w <= 0 || h <= 0) {
    setError(out, "the picture has no pixels");
    return false;
  }
  if (w > Image::kMaxSide || h > Image::kMaxSide || w * h > Image::kMaxPixels) {
    std::snprintf(out->error, sizeof out->error, "%lldx%lld is larger than the engine accepts",
                  static_cast<long long>(w), static_cast<long long>(h));
    return false;
  }
  return true;
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint32_t be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
uint32_t le24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

Image::FileType sniff(const uint8_t* d, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static const uint8_t kKtx[12] = {0xab, 'K', 'T', 'X', ' ', '1', '1', 0xbb, '\r', '\n', 0x1a, '\n'};
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return Image::FileType::PNG;
  if (n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff) return Image::FileType::JPEG;
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0)
    return Image::FileType::WebP;
  if (n >= 4 && std::memcmp(d, "PKM ", 4) == 0) return Image::FileType::PKM;
  if (n >= 4 && le32(d) == 0x03525650u) return Image::FileType::PVR;
  if (n >= 12 && std::memcmp(d, kKtx, 12) == 0) return Image::FileType::KTX;
  if (n >= 4 && le32(d) == 0x5ca1ab13u) return Image::FileType::ASTC;
  return Image::FileType::Unknown;
}

// ---------------------------------------------------------------- PNG

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t len) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (len > src->size - src->pos) png_error(png, "the file ends early");
  std::memcpy(out, src->data + src->pos, len);
  src->pos += len;
}

void pngError(png_structp png, png_const_charp message) {
  auto* out = static_cast<Decoded*>(png_get_error_ptr(png));
  setError(out, message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool decodePng(const uint8_t* data, size_t size, Decoded* out) {
  PngSource src{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, out, pngError, pngWarning);
  if (!png) {
    setError(out, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    setError(out, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
  png_set_read_fn(png, &src, pngRead);
  png_read_info(png, info);

  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!sizeAcceptable(w, h, out)) png_longjmp(png, 1);
  int colorType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  // Everything becomes 8-bit channels: palettes expand, small grey depths widen, 16 bits drop
  // to 8, a transparency chunk becomes an alpha channel.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_RGB_ALPHA: out->format = PixelFormat::RGBA8888; break;
    case PNG_COLOR_TYPE_RGB: out->format = PixelFormat::RGB888; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: out->format = PixelFormat::AI88; break;
    case PNG_COLOR_TYPE_GRAY: out->format = PixelFormat::I8; break;
    default: png_error(png, "unsupported colour type");
  }
  size_t rowBytes = png_get_rowbytes(png, info);
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->pixels.resize(rowBytes * h);
  out->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) out->rows[y] = out->pixels.data() + y * rowBytes;
  png_read_image(png, out->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---------------------------------------------------------------- JPEG

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  Decoded* out;
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  setError(err->out, text);
  std::longjmp(err->jump, 1);
}

// Warnings stay quiet, except the one for a file that ends early: libjpeg would fill the rest
// with grey and call it a picture.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(cinfo->err)->out->cutShort = true;
}

bool decodeJpeg(const uint8_t* data, size_t size, Decoded* out) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegMessage;
  err.out = out;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!sizeAcceptable(cinfo.image_width, cinfo.image_height, out)) std::longjmp(err.jump, 1);
  int channels = 0;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      out->format = PixelFormat::I8;
      channels = 1;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo.out_color_space = JCS_RGB;
      out->format = PixelFormat::RGB888;
      channels = 3;
      break;
    default:
      setError(out, "CMYK pictures are not supported");
      std::longjmp(err.jump, 1);
  }
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  size_t rowBytes = static_cast<size_t>(cinfo.output_width) * channels;
  out->pixels.resize(rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->pixels.data() + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  if (out->cutShort) {
    setError(out, "the file ends early");
    std::longjmp(err.jump, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---------------------------------------------------------------- WebP

bool decodeWebp(const uint8_t* data, size_t size, Decoded* out) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
    setError(out, "not a readable WebP stream");
    return false;
  }
  if (features.has_animation) {
    setError(out, "animated WebP is not supported");
    return false;
  }
  if (!sizeAcceptable(features.width, features.height, out)) return false;
  int channels = features.has_alpha ? 4 : 3;
  size_t stride = static_cast<size_t>(features.width) * channels;
  out->pixels.resize(stride * features.height);
  uint8_t* ok = features.has_alpha
                    ? WebPDecodeRGBAInto(data, size, out->pixels.data(), out->pixels.size(), static_cast<int>(stride))
                    : WebPDecodeRGBInto(data, size, out->pixels.data(), out->pixels.size(), static_cast<int>(stride));
  if (!ok) {
    setError(out, "the WebP stream is damaged");
    return false;
  }
  out->width = features.width;
  out->height = features.height;
  out->format = features.has_alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
  return true;
}

// ---------------------------------------------------------------- compressed textures

// Only the size is read; the payload stays as it is.
bool readCompressedSize(Image::FileType type, const uint8_t* d, size_t n, Decoded* out) {
  int64_t w = 0, h = 0;
  switch (type) {
    case Image::FileType::PKM:
      if (n < 16) break;
      w = be16(d + 12);
      h = be16(d + 14);
      break;
    case Image::FileType::PVR:
      if (n < 52) break;
      h = le32(d + 24);
      w = le32(d + 28);
      break;
    case Image::FileType::KTX: {
      if (n < 64) break;
      bool swapped = le32(d + 12) == 0x01020304u;
      w = swapped ? be32(d + 36) : le32(d + 36);
      h = swapped ? be32(d + 40) : le32(d + 40);
      break;
    }
    case Image::FileType::ASTC:
      if (n < 16) break;
      w = le24(d + 7);
      h = le24(d + 10);
      break;
    default: break;
  }
  if (w == 0 && h == 0) {
    setError(out, "the compressed texture header is cut short");
    return false;
  }
  if (!sizeAcceptable(w, h, out)) return false;
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->format = PixelFormat::Compressed;
  out->pixels.assign(d, d + n);
  return true;
}

const char* typeName(Image::FileType t) {
  switch (t) {
    case Image::FileType::PNG: return "PNG";
    case Image::FileType::JPEG: return "JPEG";
    case Image::FileType::WebP: return "WebP";
    case Image::FileType::PKM: return "PKM";
    case Image::FileType::PVR: return "PVR";
    case Image::FileType::KTX: return "KTX";
    case Image::FileType::ASTC: return "ASTC";
    default: return "unknown";
  }
}

}  // namespace

const char* pixelFormatName(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8888: return "RGBA8888";
    case PixelFormat::RGB888: return "RGB888";
    case PixelFormat::RGB565: return "RGB565";
    case PixelFormat::RGBA4444: return "RGBA4444";
    case PixelFormat::RGB5A1: return "RGB5A1";
    case PixelFormat::AI88: return "AI88";
    case PixelFormat::A8: return "A8";
    case PixelFormat::I8: return "I8";
    case PixelFormat::Compressed: return "Compressed";
  }
  return "?";
}

Image::Image() = default;
Image::~Image() = default;

bool Image::initWithImageFile(const std::string& path) {
  _filePath = path;
  FileSystem* files = FileSystem::getInstance();
  // Checked first so that a missing file gives this one line and no other.
  if (!files->fileExists(path)) {
    log("[Image] cannot load \"%s\": file not found", path.c_str());
    return false;
  }
  Data bytes = files->readData(path);
  if (bytes.isNull()) {
    // An unreadable file was already reported by the file system.
    if (files->fileSize(path) == 0) log("[Image] cannot load \"%s\": the file is empty", path.c_str());
    return false;
  }
  return decode(bytes.bytes(), bytes.size(), path);
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
  _filePath.clear();
  return decode(data, size, "");
}

bool Image::decode(const uint8_t* data, size_t size, const std::string& what) {
  const std::string quoted = what.empty() ? "a buffer" : "\"" + what + "\"";
  const char* name = quoted.c_str();
  if (!data || size == 0) {
    log("[Image] cannot decode %s: no bytes", name);
    return false;
  }
  FileType type = sniff(data, size);
  Decoded out;
  bool ok = false;
  switch (type) {
    case FileType::PNG: ok = decodePng(data, size, &out); break;
    case FileType::JPEG: ok = decodeJpeg(data, size, &out); break;
    case FileType::WebP: ok = decodeWebp(data, size, &out); break;
    case FileType::PKM:
    case FileType::PVR:
    case FileType::KTX:
    case FileType::ASTC: ok = readCompressedSize(type, data, size, &out); break;
    case FileType::Unknown: setError(&out, "not a PNG, JPEG, WebP or compressed texture"); break;
  }
  if (!ok) {
    if (type == FileType::Unknown)
      log("[Image] cannot decode %s: %s", name, out.error);
    else
      log("[Image] cannot decode %s (%s): %s", name, typeName(type), out.error);
    return false;
  }
  _width = out.width;
  _height = out.height;
  _format = out.format;
  _fileType = type;
  _data = Data(std::move(out.pixels));
  return true;
}

}  // namespace engine
