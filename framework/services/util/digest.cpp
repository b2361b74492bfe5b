#include "framework/services/util/digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "engine/platform/file_system.h"

namespace zorva {

namespace {

struct ContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string base64(const unsigned char* bytes, unsigned size) {
  unsigned char out[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(out, bytes, static_cast<int>(size));
  return n > 0 ? std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n)) : std::string();
}

std::string hex(const unsigned char* bytes, unsigned size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return out;
}

std::string finish(EVP_MD_CTX* ctx, bool asHex = false) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &size) != 1) return {};
  return asHex ? hex(digest, size) : base64(digest, size);
}

Context startMd5() {
  Context ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
  return ctx;
}

}  // namespace

std::string computeMD5(const std::string& text) {
  Context ctx = startMd5();
  if (!ctx || EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1) return {};
  return finish(ctx.get());
}

std::string computeMD5Hex(const std::string& text) {
  Context ctx = startMd5();
  if (!ctx || EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1) return {};
  return finish(ctx.get(), true);
}

std::string computeFileMD5(const std::string& path) {
  const std::string full = engine::FileSystem::getInstance()->fullPath(path);
  if (full.empty()) return {};
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(full.c_str(), "rb"));
  if (!file) return {};
  Context ctx = startMd5();
  if (!ctx) return {};
  unsigned char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0)
    if (EVP_DigestUpdate(ctx.get(), block, n) != 1) return {};
  if (std::ferror(file.get())) return {};
  return finish(ctx.get());
}

}  // namespace zorva
