#include "engine/platform/zip_file.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace engine {

// The archive bytes when it was opened from memory, read through minizip's I/O hooks.
struct ZipMemoryStream {
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;
};

namespace {

voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  static_cast<ZipMemoryStream*>(opaque)->pos = 0;
  return opaque;
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* m = static_cast<ZipMemoryStream*>(stream);
  const uint64_t left = m->bytes.size() - std::min<uint64_t>(m->pos, m->bytes.size());
  const uint64_t n = std::min<uint64_t>(size, left);
  if (n) std::memcpy(buf, m->bytes.data() + m->pos, n);
  m->pos += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<ZipMemoryStream*>(stream)->pos; }

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* m = static_cast<ZipMemoryStream*>(stream);
  const uint64_t size = m->bytes.size();
  uint64_t base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = m->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return -1;
  }
  if (offset > size || base > size - offset) return -1;
  m->pos = base + offset;
  return 0;
}

int ZCALLBACK memClose(voidpf, voidpf) { return 0; }

int ZCALLBACK memError(voidpf, voidpf) { return 0; }

}  // namespace

ZipFile::ZipFile(const std::string& fullPath) {
  label_ = fullPath;
  if (fullPath.empty()) {
    log("[ZipFile] no archive path given");
    return;
  }
  if (FileSystem::getInstance()->isPackagePath(fullPath)) {
    log("[ZipFile] %s lies inside the app package and cannot be opened as a file", fullPath.c_str());
    return;
  }
  open(fullPath.c_str(), nullptr);
}

std::unique_ptr<ZipFile> ZipFile::fromData(const Data& data) {
  std::unique_ptr<ZipFile> zip(new ZipFile());
  zip->label_ = "<memory>";
  zip->memory_ = std::make_unique<ZipMemoryStream>();
  zip->memory_->bytes = data.vector();
  zlib_filefunc64_def funcs{};
  funcs.zopen64_file = memOpen;
  funcs.zread_file = memRead;
  funcs.zwrite_file = memWrite;
  funcs.ztell64_file = memTell;
  funcs.zseek64_file = memSeek;
  funcs.zclose_file = memClose;
  funcs.zerror_file = memError;
  funcs.opaque = zip->memory_.get();
  zip->open("<memory>", &funcs);
  return zip;
}

ZipFile::~ZipFile() { close(); }

void ZipFile::close() {
  if (unz_) unzClose(static_cast<unzFile>(unz_));
  unz_ = nullptr;
}

void ZipFile::open(const void* name, void* fileFuncs) {
  unzFile unz = fileFuncs ? unzOpen2_64(name, static_cast<zlib_filefunc64_def*>(fileFuncs))
                          : unzOpen64(name);
  if (!unz) {
    log("[ZipFile] cannot open %s as a zip archive", label_.c_str());
    return;
  }
  unz_ = unz;
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(unz, &global) != UNZ_OK) {
    log("[ZipFile] cannot read the entry list of %s", label_.c_str());
    close();
    return;
  }
  if (global.number_entry == 0) return;
  int err = unzGoToFirstFile(unz);
  while (err == UNZ_OK) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      err = UNZ_BADZIPFILE;
      break;
    }
    std::string entryName(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(unz, &info, entryName.data(), static_cast<uLong>(entryName.size() + 1), nullptr,
                                0, nullptr, 0) != UNZ_OK) {
      err = UNZ_BADZIPFILE;
      break;
    }
    unz64_file_pos pos{};
    if (unzGetFilePos64(unz, &pos) != UNZ_OK) {
      err = UNZ_BADZIPFILE;
      break;
    }
    Entry e;
    e.posInCentralDir = pos.pos_in_zip_directory;
    e.numFile = pos.num_of_file;
    e.size = info.uncompressed_size;
    e.encrypted = (info.flag & 1) != 0;
    if (index_.emplace(entryName, e).second) names_.push_back(entryName);
    err = unzGoToNextFile(unz);
  }
  if (err != UNZ_END_OF_LIST_OF_FILE) {
    log("[ZipFile] the entry list of %s is damaged", label_.c_str());
    names_.clear();
    index_.clear();
    close();
  }
}

bool ZipFile::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unz_ != nullptr;
}

bool ZipFile::fileExists(const std::string& entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index_.count(entry) > 0;
}

std::vector<std::string> ZipFile::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return names_;
}

Data ZipFile::getFileData(const std::string& entry, uint64_t maxBytes) const {
  Data out;
  readEntry(entry, out, maxBytes);
  return out;
}

bool ZipFile::readEntry(const std::string& entry, Data& result, uint64_t maxBytes) const {
  result = Data();
  maxBytes = std::min(maxBytes, kMaxEntrySize);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(entry);
  if (!unz_ || it == index_.end()) {
    log("[ZipFile] no entry %s in %s", entry.c_str(), label_.c_str());
    return false;
  }
  const Entry& e = it->second;
  if (e.encrypted) {
    log("[ZipFile] entry %s in %s is encrypted", entry.c_str(), label_.c_str());
    return false;
  }
  if (e.size > maxBytes) {
    log("[ZipFile] entry %s in %s is too large: %llu bytes, more than %llu", entry.c_str(), label_.c_str(),
        static_cast<unsigned long long>(e.size), static_cast<unsigned long long>(maxBytes));
    return false;
  }
  auto unz = static_cast<unzFile>(unz_);
  unz64_file_pos pos{e.posInCentralDir, e.numFile};
  if (unzGoToFilePos64(unz, &pos) != UNZ_OK || unzOpenCurrentFile(unz) != UNZ_OK) {
    log("[ZipFile] cannot open entry %s in %s", entry.c_str(), label_.c_str());
    return false;
  }
  std::vector<uint8_t> out;
  // The declared size may lie; the reads below are bounded either way.
  out.reserve(static_cast<size_t>(std::min<uint64_t>(e.size, 8u << 20)));
  uint8_t buf[64 * 1024];
  int n = 0;
  bool tooLarge = false;
  while ((n = unzReadCurrentFile(unz, buf, sizeof buf)) > 0) {
    if (out.size() + static_cast<size_t>(n) > maxBytes) {
      tooLarge = true;
      break;
    }
    out.insert(out.end(), buf, buf + n);
  }
  const int closed = unzCloseCurrentFile(unz);
  if (n < 0 || tooLarge || closed != UNZ_OK) {
    log("[ZipFile] entry %s in %s is damaged", entry.c_str(), label_.c_str());
    return false;
  }
  result = Data(std::move(out));
  return true;
}

}  // namespace engine
