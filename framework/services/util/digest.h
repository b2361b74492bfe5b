#pragma once
// MD5 digests (RFC 1321) written in Base64 (RFC 4648): 24 characters ending in "==", or in
// lower-case hexadecimal (32 characters) where a digest names a file.
#include <string>

namespace zorva {

std::string computeMD5(const std::string& text);
// The digest of a file's contents, read from its full path in 4096-byte blocks. Empty when the
// path does not resolve or the file cannot be opened (files inside the app package cannot).
std::string computeFileMD5(const std::string& path);
// The digest of the text in lower-case hex; empty only when the digest cannot be computed.
std::string computeMD5Hex(const std::string& text);

}  // namespace zorva
