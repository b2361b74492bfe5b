// The file service's replies come from outside: whatever their text, reading a token, a
// pre-upload or an upload reply never throws or crashes, and what they answer is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "framework/ui/feedback/feedback_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  const std::string body(reinterpret_cast<const char*>(data), size);

  const zorva::FileTokenReply token = zorva::readFileTokenReply(body);
  if (token.token && !token.ok) std::abort();

  const zorva::PreUploadReply pre = zorva::readPreUploadReply(body);
  if (pre.needsUpload && !pre.url.empty()) std::abort();

  const std::optional<std::string> url = zorva::readUploadReply(body);
  // An address the upload answers is one the pre-upload would read the same way.
  if (url && !pre.needsUpload && *url != pre.url) std::abort();

  (void)zorva::isValidFeedbackEmail(body.substr(0, 120));
  engine::logcap::clear();
  return 0;
}
