#pragma once
// Readers of JSON and MessagePack documents from text, bytes, files and zip entries. They never
// throw: missing data and malformed input answer the JSON null value.
//
// Every document is read within limits (DocumentLimits): its size, the values and keys it may
// hold, and its nesting. A nil or an empty array is one byte of MessagePack but at least 16 bytes
// once built, so a document is refused as soon as it passes a limit, before the rest is built;
// and a document nested too deeply could run a later copy, comparison or dump out of stack.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class ZipFile;
}

namespace zorva {

constexpr int kMaxDocumentDepth = 256;
// The values and keys of a document by default: at most some 50 MiB once built. The documents of
// this system hold a few thousand; sources that need more say so with their own limits.
constexpr size_t kMaxDocumentElements = size_t{1} << 20;

// What one document may cost. A document that passes a limit is refused with a log line that
// names the limit.
struct DocumentLimits {
  // Bytes of input: text, packed bytes or an entry's inflated bytes.
  size_t maxBytes = std::numeric_limits<size_t>::max();
  // Values and keys together, each array and map counted as one value.
  size_t maxElements = kMaxDocumentElements;
  // Arrays and maps inside one another.
  int maxDepth = kMaxDocumentDepth;
};

// Parses JSON text within the default limits; on failure logs "Invalid json: " with the text's
// size and the position of the error or the limit passed (never the text itself, which may be a
// server reply carrying a token).
nlohmann::json parseJson(std::string_view text);

// The whole file through the engine's file utilities. No data: null without a log line; a parse
// error: "Fail to parse: <path>".
nlohmann::json parseJsonFile(const std::string& path);

// Strict MessagePack decoding: the whole range must be one value. Null on any error, without a
// log line for malformed input (callers that know the source log it).
nlohmann::json parseMsgPack(const uint8_t* data, size_t size);

// The whole file decoded as strict MessagePack. No data: null without a log line; a decoding
// error: "Fail to parse: <path>".
nlohmann::json parseMsgPackFile(const std::string& path);

// One entry of a zip archive decoded as strict MessagePack, the archive opened for this one read
// (MsgpackZip keeps it open). No data: "Fail to load: <entry>"; a decoding error: "Fail to
// parse: <entry>". An entry larger than the limits allow is not inflated past them.
nlohmann::json loadMsgpackInZip(const std::string& zipPath, const std::string& entryName,
                                const DocumentLimits& limits = {});

// The MessagePack entries of one zip archive, opened and indexed once, so a package of many
// entries costs one entry's reading per entry. A zip inside the app package ("assets/..." after
// resolution) is read entry by entry through the Java side, as the app's asset manager reads it;
// any other through the engine's zip reader, which keeps the file open. The path is resolved
// when the archive is made: a file that is missing then stays missing for it.
class MsgpackZip {
 public:
  explicit MsgpackZip(const std::string& zipPath);
  ~MsgpackZip();
  MsgpackZip(const MsgpackZip&) = delete;
  MsgpackZip& operator=(const MsgpackZip&) = delete;

  // The entry decoded, with the log lines of loadMsgpackInZip.
  nlohmann::json load(const std::string& entryName, const DocumentLimits& limits = {}) const;

 private:
  std::string zipPath_;
  bool inPackage_ = false;
  std::unique_ptr<engine::ZipFile> zip_;
};

// Both decoders with the outcome told apart from a document that is itself null: true when the
// input was one well-formed value within the limits. Malformed input is not logged; a document
// over a limit is.
bool decodeJson(std::string_view text, nlohmann::json& out, const DocumentLimits& limits = {});
bool decodeMsgPack(const uint8_t* data, size_t size, nlohmann::json& out, const DocumentLimits& limits = {});

// Compact JSON text with non-ASCII characters written as UTF-8; bytes that are not valid UTF-8
// are replaced by U+FFFD instead of failing.
std::string dumpJson(const nlohmann::json& value);

}  // namespace zorva
