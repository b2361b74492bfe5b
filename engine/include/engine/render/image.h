#pragma once
// A decoded picture: its size, pixel format and pixels. PNG, JPEG and WebP are decoded to
// 8-bit channels; compressed texture files (ETC1 .pkm, PVR v3, KTX, ASTC) are kept whole, with
// their size read from the header. The file type is taken from the bytes, not the name.
//
// Subclasses may override initWithImageFile and rewrite the pixels afterwards (cropping): the
// fields below are theirs to change, as long as the data length stays
// width × height × bytes per pixel for an uncompressed format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data.h"
#include "engine/base/ref.h"

namespace engine {

enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444, RGB5A1, AI88, A8, I8, Compressed };

// "RGBA8888", "RGB888", ... for logs and dumps.
const char* pixelFormatName(PixelFormat format);

class Image : public Ref {
 public:
  enum class FileType { Unknown, PNG, JPEG, WebP, PKM, PVR, KTX, ASTC };

  // Larger pictures are refused: no device texture is that big, and a hostile header must not
  // make the decoder allocate without bound.
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

  Image();
  ~Image() override;

  // Reads the whole file through the file system and decodes it. A missing, empty or corrupt
  // file answers false with one log line naming it.
  virtual bool initWithImageFile(const std::string& path);
  // Decodes a buffer; false with one log line when it is not a picture this engine reads.
  bool initWithImageData(const uint8_t* data, size_t size);

  int getWidth() const { return _width; }
  int getHeight() const { return _height; }
  PixelFormat getPixelFormat() const { return _format; }
  bool isCompressed() const { return _format == PixelFormat::Compressed; }
  FileType getFileType() const { return _fileType; }
  // Rows from the top, tightly packed; the whole file for a compressed format.
  const uint8_t* getData() const { return _data.bytes(); }
  size_t getDataLen() const { return _data.size(); }
  // The path given to initWithImageFile; empty for a buffer.
  const std::string& getFilePath() const { return _filePath; }

 protected:
  // Decodes `size` bytes; `what` names the source in log lines.
  bool decode(const uint8_t* data, size_t size, const std::string& what);

  int _width = 0;
  int _height = 0;
  PixelFormat _format = PixelFormat::RGBA8888;
  FileType _fileType = FileType::Unknown;
  Data _data;
  std::string _filePath;
};

}  // namespace engine
