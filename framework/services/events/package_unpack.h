#pragma once
// Unpacks a downloaded event package (a zip archive) into its folder, for a worker thread. The
// archive comes from a server, so nothing in it is trusted: every entry name must be a safe
// relative path (isSafeRelativePath) of at most kMaxEntryName bytes, the entries and their
// inflated bytes are capped, and the files land in a temporary folder beside the target that is
// renamed into place only when the whole archive was read. A failure leaves the folder that was
// there before (an older copy of the package, or none) untouched.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zorva {

struct UnpackLimits {
  size_t maxEntries = 1000;
  uint64_t maxTotalBytes = uint64_t{64} << 20;
};

constexpr size_t kMaxEntryName = 511;

// Plain file work, no engine state but the file utilities: safe on a worker. On failure answers
// false and sets why to a short reason without any entry's bytes.
bool unpackPackage(const std::string& zipPath, const std::string& folder, const UnpackLimits& limits,
                   std::string& why);

}  // namespace zorva
