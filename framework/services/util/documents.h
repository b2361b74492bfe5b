#pragma once
// Readers of JSON and MessagePack documents from text, bytes, files and zip entries. They never
// throw: missing data and malformed input answer the JSON null value.
//
// Documents nested deeper than kMaxDocumentDepth levels are refused as malformed, so that no
// later copy, comparison or dump of a parsed value can run out of stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorva {

constexpr int kMaxDocumentDepth = 256;

// Parses JSON text; on failure logs "Invalid json: " with the text's size and the position of
// the error (never the text itself, which may be a server reply carrying a token).
nlohmann::json parseJson(std::string_view text);

// The whole file through the engine's file utilities. No data: null without a log line; a parse
// error: "Fail to parse: <path>".
nlohmann::json parseJsonFile(const std::string& path);

// Strict MessagePack decoding: the whole range must be one value. Null on any error, without a
// log line (callers that know the source log it).
nlohmann::json parseMsgPack(const uint8_t* data, size_t size);

// The whole file decoded as strict MessagePack. No data: null without a log line; a decoding
// error: "Fail to parse: <path>".
nlohmann::json parseMsgPackFile(const std::string& path);

// One entry of a zip archive decoded as strict MessagePack. A zip inside the app package
// ("assets/..." after resolution) is read through the Java side, any other through the engine's
// zip reader. No data: "Fail to load: <entry>"; a decoding error: "Fail to parse: <entry>".
nlohmann::json loadMsgpackInZip(const std::string& zipPath, const std::string& entryName);

// Both decoders with the outcome told apart from a document that is itself null: true when the
// input was one well-formed value within the depth limit.
bool decodeJson(std::string_view text, nlohmann::json& out);
bool decodeMsgPack(const uint8_t* data, size_t size, nlohmann::json& out);

// Compact JSON text with non-ASCII characters written as UTF-8; bytes that are not valid UTF-8
// are replaced by U+FFFD instead of failing.
std::string dumpJson(const nlohmann::json& value);

}  // namespace zorva
