#include "framework/services/net/url.h"

#include <algorithm>

namespace {

constexpr size_t kMaxText = 8000;
constexpr size_t kMaxPath = 8000;
constexpr size_t kMaxUserInfo = 256;
constexpr size_t kMaxFragment = 256;
constexpr size_t kMaxHost = 253;

bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Unreserved characters and sub-delimiters.
bool inU(unsigned char c) {
  if (isAlpha(c) || isDigit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}
// Path characters.
bool inP(unsigned char c) { return inU(c) || c == ':' || c == '@'; }

bool userChar(unsigned char c) { return inU(c) || c == ':'; }
bool pathChar(unsigned char c) { return inP(c) || c == '/' || c == '%'; }
bool queryChar(unsigned char c) { return inP(c) || c == '/' || c == '?' || c == '%'; }
bool addressChar(unsigned char c) { return isHex(c) || c == '.' || c == ':'; }
bool digitOrDot(unsigned char c) { return isDigit(c) || c == '.'; }

template <class Pred>
bool allOf(const std::string& s, Pred pred) {
  return std::all_of(s.begin(), s.end(), [&](char c) { return pred(static_cast<unsigned char>(c)); });
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool validScheme(const std::string& s) {
  if (s.empty() || !isAlpha(static_cast<unsigned char>(s[0]))) return false;
  return allOf(s, [](unsigned char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// A decimal number without a leading zero ("0" itself allowed), at most 65535.
bool validPort(const std::string& p) {
  if (p.empty() || p.size() > 5 || !allOf(p, isDigit)) return false;
  if (p.size() > 1 && p[0] == '0') return false;
  return std::stoul(p) <= 65535;
}

bool isDefaultPort(const std::string& scheme, const std::string& port) {
  return (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
}

std::string decode(const std::string& s, bool plusAsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size()) throw Url::parse_error("Invalid percent encoding");
      const auto hi = static_cast<unsigned char>(s[i + 1]);
      const auto lo = static_cast<unsigned char>(s[i + 2]);
      if (!isHex(hi) || !isHex(lo)) throw Url::parse_error("Invalid percent encoding");
      out += static_cast<char>(hexValue(hi) * 16 + hexValue(lo));
      i += 2;
    } else if (plusAsSpace && c == '+') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}


std::string encodeQueryPart(const std::string& s, bool isKey) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case ' ': out += '+'; break;
      case '&': out += "%26"; break;
      case '+': out += "%2B"; break;
      case ';': out += "%3B"; break;
      case '=': out += isKey ? "%3D" : "="; break;
      default:
        out += percentEncode(std::string(1, ch), [](unsigned char c) { return inP(c) || c == '/' || c == '?'; });
    }
  }
  return out;
}

// Splits at every separator; n separators give n + 1 pieces.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    if (at == std::string::npos) {
      pieces.push_back(s.substr(start));
      return pieces;
    }
    pieces.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::string normalizePath(const std::string& path) {
  if (path.empty()) return path;
  const std::vector<std::string> pieces = split(path, '/');
  std::vector<std::string> kept;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string& p = pieces[i];
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(p);
  }
  const std::string& last = pieces.back();
  if (last == ".")
    kept.emplace_back();
  else if (last == "..") {
    if (!kept.empty()) kept.pop_back();
  } else
    kept.push_back(last);

  std::string out = path[0] == '/' ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  return out;
}

// 0 to 255 without leading zeros.
bool isDecOctet(const std::string& s) {
  if (s.empty() || s.size() > 3 || !allOf(s, isDigit)) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  return std::stoi(s) <= 255;
}

bool isStrictIPv4(const std::string& s) {
  const auto parts = split(s, '.');
  return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), isDecOctet);
}

bool isH16(const std::string& s) { return !s.empty() && s.size() <= 4 && allOf(s, isHex); }

// The IPv6address rule of RFC 3986: eight 16-bit groups, or fewer around one "::" that stands
// for at least one zero group; an IPv4 address may take the place of the last two groups.
bool isIPv6(const std::string& s) {
  if (s.size() < 2) return false;
  const size_t gap = s.find("::");
  if (gap != std::string::npos && s.find("::", gap + 1) != std::string::npos) return false;

  auto countGroups = [](const std::string& part, bool mayEndInIPv4, size_t& units) {
    if (part.empty()) return true;
    const auto pieces = split(part, ':');
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (isH16(pieces[i])) {
        units += 1;
      } else if (mayEndInIPv4 && i + 1 == pieces.size() && isStrictIPv4(pieces[i])) {
        units += 2;
      } else {
        return false;
      }
    }
    return true;
  };

  size_t units = 0;
  if (gap == std::string::npos) return countGroups(s, true, units) && units == 8;
  const std::string left = s.substr(0, gap);
  const std::string right = s.substr(gap + 2);
  if (!countGroups(left, false, units) || !countGroups(right, true, units)) return false;
  return units <= 7;
}

std::string canonicalIPv6(const std::string& text) {
  if (text.size() < 2 || text.size() > 254 || !allOf(text, addressChar) || !isIPv6(text))
    throw Url::parse_error("IPv6 [" + text + "] is invalid");
  if (text == "::") return text;

  std::string t = text;
  if (t.compare(0, 2, "::") == 0) t.erase(0, 1);
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "::") == 0) t.pop_back();
  std::vector<std::string> pieces = split(t, ':');
  std::string ipv4;
  if (pieces.back().size() > 5) {
    ipv4 = pieces.back();
    pieces.pop_back();
  }
  const size_t wanted = ipv4.empty() ? 8 : 6;
  size_t explicitGroups = 0;
  for (const auto& p : pieces)
    if (!p.empty()) ++explicitGroups;

  std::vector<unsigned> groups;
  for (const auto& p : pieces) {
    if (p.empty()) {
      groups.insert(groups.end(), wanted - explicitGroups, 0);
    } else {
      unsigned v = 0;
      for (char c : p) v = v * 16 + static_cast<unsigned>(hexValue(static_cast<unsigned char>(c)));
      groups.push_back(v);
    }
  }

  // The longest run of two or more zero groups (the first of equal runs) becomes "::".
  size_t bestStart = groups.size(), bestLen = 0;
  for (size_t i = 0; i < groups.size();) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < groups.size() && groups[j] == 0) ++j;
    if (j - i >= 2 && j - i > bestLen) {
      bestStart = i;
      bestLen = j - i;
    }
    i = j;
  }

  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < groups.size();) {
    if (i == bestStart) {
      out += "::";
      i += bestLen;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    std::string digits;
    unsigned v = groups[i];
    do {
      digits.insert(digits.begin(), kHex[v & 15]);
      v >>= 4;
    } while (v);
    out += digits;
    ++i;
  }
  if (!ipv4.empty()) {
    if (out.empty() || out.back() != ':') out += ':';
    out += ipv4;
  }
  return out;
}

}  // namespace

std::string percentEncode(const std::string& s, bool (*keep)(unsigned char)) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Url::Url(const std::string& text) : url_(text) {}

Url& Url::assign(const Url& other) {
  parsed_ = other.parsed_;
  built_ = other.built_;
  if (other.parsed_) {
    scheme_ = other.scheme_;
    user_ = other.user_;
    host_ = other.host_;
    port_ = other.port_;
    path_ = other.path_;
    query_ = other.query_;
    fragment_ = other.fragment_;
    ip_v_ = other.ip_v_;
  }
  // A parsed text that was changed since is stale; the components are what counts.
  if (!(other.parsed_ && !other.built_)) url_ = other.url_;
  return *this;
}

Url& Url::assign(Url&& other) noexcept {
  parsed_ = other.parsed_;
  built_ = other.built_;
  if (other.parsed_) {
    scheme_ = std::move(other.scheme_);
    user_ = std::move(other.user_);
    host_ = std::move(other.host_);
    port_ = std::move(other.port_);
    path_ = std::move(other.path_);
    query_ = std::move(other.query_);
    fragment_ = std::move(other.fragment_);
    ip_v_ = other.ip_v_;
  }
  if (!(other.parsed_ && !other.built_)) url_ = std::move(other.url_);
  return *this;
}

const std::string& Url::scheme() const {
  ensureParsed();
  return scheme_;
}
const std::string& Url::user_info() const {
  ensureParsed();
  return user_;
}
const std::string& Url::host() const {
  ensureParsed();
  return host_;
}
uint8_t Url::ip_version() const {
  ensureParsed();
  return ip_v_;
}
const std::string& Url::port() const {
  ensureParsed();
  return port_;
}
const std::string& Url::path() const {
  ensureParsed();
  return path_;
}
const Url::Query& Url::query() const {
  ensureParsed();
  return query_;
}
const std::string& Url::fragment() const {
  ensureParsed();
  return fragment_;
}

void Url::clearFields() const {
  url_.clear();
  scheme_.clear();
  user_.clear();
  host_.clear();
  port_.clear();
  path_.clear();
  query_.clear();
  fragment_.clear();
  ip_v_ = kNoHost;
  parsed_ = true;
  built_ = true;
}

Url& Url::clear() {
  clearFields();
  return *this;
}

void Url::parse_url() const {
  const std::string& text = url_;
  const size_t n = text.size();
  if (n == 0) {
    clearFields();
    return;
  }
  if (n > kMaxText) throw parse_error("URI is longer than 8000 characters");

  // Every component is worked out on the side; the fields change only when all of it succeeded.
  std::string scheme, user, host, port, path, fragment, queryText;
  uint8_t ipv = kNoHost;
  const std::string quoted = "'" + text + "'";

  size_t i = 0;
  const size_t first = text.find_first_of(":/?#");
  if (first != std::string::npos && text[first] == ':') {
    scheme = text.substr(0, first);
    if (!validScheme(scheme)) throw parse_error("Scheme in " + quoted + " is invalid");
    i = first + 1;
  }

  if (text.compare(i, 2, "//") == 0) {
    const size_t start = i + 2;
    size_t end = text.find_first_of("/?#", start);
    if (end == std::string::npos) end = n;
    const std::string authority = text.substr(start, end - start);
    i = end;

    size_t h = 0;
    const size_t at = authority.find('@');
    if (at != std::string::npos) {
      user = authority.substr(0, at);
      if (!allOf(user, userChar)) throw parse_error("User info in " + quoted + " is invalid");
      h = at + 1;
    }
    std::string portText;
    bool hasPort = false;
    if (h < authority.size() && authority[h] == '[') {
      const size_t close = authority.find(']', h);
      if (close == std::string::npos) throw parse_error("Missing ] in " + quoted);
      const std::string literal = authority.substr(h + 1, close - h - 1);
      if (literal.size() >= 3 && literal[0] == 'v' && isHex(static_cast<unsigned char>(literal[1])) &&
          literal[2] == '.') {
        host = literal.substr(3);
        if (!allOf(host, userChar)) throw parse_error("Host address in " + quoted + " is invalid");
        ipv = static_cast<uint8_t>(hexValue(static_cast<unsigned char>(literal[1])));
      } else {
        if (literal.size() < 2 || literal.size() > 254 || !allOf(literal, addressChar))
          throw parse_error("Host address in " + quoted + " is invalid");
        host = literal;
        ipv = 6;
      }
      // Only a ':' right after the bracket starts a port; other text there is ignored.
      if (close + 1 < authority.size() && authority[close + 1] == ':') {
        hasPort = true;
        portText = authority.substr(close + 2);
      }
    } else {
      const size_t colon = authority.find(':', h);
      host = authority.substr(h, colon == std::string::npos ? std::string::npos : colon - h);
      if (host.size() >= 7 && host.size() <= 254 && allOf(host, digitOrDot)) {
        ipv = 4;
      } else {
        if (!allOf(host, inU)) throw parse_error("Host address in " + quoted + " is invalid");
        ipv = kRegName;
      }
      if (colon != std::string::npos) {
        hasPort = true;
        portText = authority.substr(colon + 1);
      }
    }
    if (hasPort) {
      if (!validPort(portText)) throw parse_error("Port '" + portText + "' in " + quoted + " is invalid");
      port = portText;
    }
  }

  size_t pathEnd = text.find_first_of("?#", i);
  if (pathEnd == std::string::npos) pathEnd = n;
  path = text.substr(i, pathEnd - i);
  if (!allOf(path, pathChar)) throw parse_error("Path '" + path + "' in " + quoted + " is invalid");
  i = pathEnd;

  if (i < n && text[i] == '?') {
    size_t queryEnd = text.find('#', i + 1);
    if (queryEnd == std::string::npos) queryEnd = n;
    queryText = text.substr(i + 1, queryEnd - i - 1);
    i = queryEnd;
  }
  if (i < n && text[i] == '#') {
    fragment = text.substr(i + 1);
    if (!allOf(fragment, queryChar)) throw parse_error("Fragment '" + fragment + "' in " + quoted + " is invalid");
  }

  Query query;
  if (!queryText.empty()) {
    const size_t len = queryText.size();
    size_t pos = 0;
    while (true) {
      size_t keyEnd = queryText.find_first_of("=&;", pos);
      if (keyEnd == std::string::npos) keyEnd = len;
      const std::string key = queryText.substr(pos, keyEnd - pos);
      if (!allOf(key, queryChar)) throw parse_error("Query key '" + key + "' in " + quoted + " is invalid");
      std::string value;
      size_t next = keyEnd;
      if (keyEnd < len && queryText[keyEnd] == '=') {
        size_t valueEnd = queryText.find_first_of("&;", keyEnd + 1);
        if (valueEnd == std::string::npos) valueEnd = len;
        value = queryText.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        if (!allOf(value, queryChar)) throw parse_error("Query value '" + value + "' in " + quoted + " is invalid");
        next = valueEnd;
      }
      query.push_back({decode(key, true), decode(value, true)});
      // A separator always opens one more entry, an empty one at the very end too.
      if (next >= len) break;
      pos = next + 1;
    }
  }

  scheme = lower(scheme);
  user = decode(user, false);
  host = decode(host, false);
  if (ipv == 6)
    host = canonicalIPv6(host);
  else if (ipv == kRegName)
    host = lower(host);
  path = normalizePath(decode(path, false));
  fragment = decode(fragment, false);

  scheme_ = std::move(scheme);
  user_ = std::move(user);
  host_ = std::move(host);
  port_ = std::move(port);
  path_ = std::move(path);
  query_ = std::move(query);
  fragment_ = std::move(fragment);
  ip_v_ = ipv;
  parsed_ = true;
  built_ = false;
}

Url& Url::scheme(const std::string& s) {
  ensureParsed();
  if (!validScheme(s)) throw parse_error("Invalid scheme '" + s + "'");
  const std::string value = lower(s);
  if (value != scheme_) {
    scheme_ = value;
    built_ = false;
  }
  if (isDefaultPort(scheme_, port_)) {
    port_.clear();
    built_ = false;
  }
  return *this;
}

Url& Url::user_info(const std::string& s) {
  ensureParsed();
  if (s.size() > kMaxUserInfo) throw parse_error("User info is longer than 256 characters '" + s + "'");
  if (s != user_) {
    user_ = s;
    built_ = false;
  }
  return *this;
}

Url& Url::host(const std::string& h, uint8_t ipVersion) {
  ensureParsed();
  if (h.size() > kMaxHost) throw parse_error("Host is longer than 253 characters '" + h + "'");
  std::string value;
  uint8_t version;
  const bool addressLike = h.size() >= 2 && allOf(h, addressChar);
  if (h.empty()) {
    version = kNoHost;
  } else if (h.size() >= 7 && allOf(h, digitOrDot)) {
    if (!isStrictIPv4(h)) throw parse_error("Invalid IPv4 address '" + h + "'");
    value = h;
    version = 4;
  } else if (ipVersion != 0 && ipVersion != 4 && ipVersion != 6) {
    if (!addressLike) throw parse_error("Invalid IPvFuture address '" + h + "'");
    value = h;
    version = ipVersion;
  } else if (addressLike && (h.find(':') != std::string::npos || ipVersion == 6)) {
    // A name made only of hexadecimal letters and dots ("cafe.de") is a host name, not an
    // address: every IPv6 address has a ':'.
    if (h.size() > 39 || !isIPv6(h)) throw parse_error("Invalid IPv6 address '" + h + "'");
    value = canonicalIPv6(h);
    version = 6;
  } else {
    if (!allOf(h, inU)) throw parse_error("Invalid host '" + h + "'");
    value = lower(h);
    version = kRegName;
  }
  if (value != host_ || version != ip_v_) {
    host_ = value;
    ip_v_ = version;
    built_ = false;
  }
  return *this;
}

Url& Url::port(const std::string& p) {
  ensureParsed();
  if (!validPort(p)) throw parse_error("Invalid port '" + p + "'");
  const std::string value = isDefaultPort(scheme_, p) ? std::string() : p;
  if (value != port_) {
    port_ = value;
    built_ = false;
  }
  return *this;
}

Url& Url::path(const std::string& p) {
  ensureParsed();
  if (p.size() > kMaxPath) throw parse_error("Path is longer than 8000 characters '" + p + "'");
  const std::string value = normalizePath(p);
  if (value != path_) {
    path_ = value;
    built_ = false;
  }
  return *this;
}

Url& Url::fragment(const std::string& f) {
  ensureParsed();
  if (f.size() > kMaxFragment) throw parse_error("Fragment is longer than 256 characters '" + f + "'");
  if (f != fragment_) {
    fragment_ = f;
    built_ = false;
  }
  return *this;
}

const std::string& Url::build_url() const {
  ensureParsed();
  if (built_) return url_;

  std::string out;
  if (!scheme_.empty()) out += scheme_ + ":";
  if (!host_.empty()) {
    out += "//";
    if (!user_.empty()) out += percentEncode(user_, userChar) + "@";
    if (ip_v_ == kRegName || ip_v_ == 4) {
      out += host_;
    } else if (ip_v_ == 6) {
      out += "[" + host_ + "]";
    } else {
      static const char kHex[] = "0123456789abcdef";
      std::string version;
      unsigned v = ip_v_;
      do {
        version.insert(version.begin(), kHex[v & 15]);
        v >>= 4;
      } while (v);
      out += "[v" + version + "." + host_ + "]";
    }
    if (!port_.empty() && !isDefaultPort(scheme_, port_)) out += ":" + port_;
  } else {
    if (!user_.empty()) throw build_error("User info defined, but host is empty");
    if (!port_.empty()) throw build_error("Port defined, but host is empty");
    const size_t colon = path_.find(':');
    if (colon != std::string::npos && colon < path_.find('/'))
      throw build_error("The first segment of the relative path can't contain ':'");
  }
  if (!path_.empty()) {
    if (!host_.empty() && path_[0] != '/') throw build_error("Path must start with '/' when host is not empty");
    out += percentEncode(path_, [](unsigned char c) { return inP(c) || c == '/'; });
  }
  for (size_t k = 0; k < query_.size(); ++k) {
    const KeyVal& entry = query_[k];
    if (entry.key.empty()) throw build_error(k == 0 ? "First query entry has no key" : "A query entry has no key");
    out += k == 0 ? "?" : "&";
    out += encodeQueryPart(entry.key, true);
    if (!entry.val.empty()) out += "=" + encodeQueryPart(entry.val, false);
  }
  if (!fragment_.empty()) out += "#" + percentEncode(fragment_, [](unsigned char c) { return inP(c) || c == '/' || c == '?'; });

  url_ = std::move(out);
  built_ = true;
  return url_;
}

std::ostream& Url::output(std::ostream& out) const {
  build_url();
  out << "Url:{url(" << url_ << ")";
  if (!scheme_.empty()) out << " scheme(" << scheme_ << ")";
  if (!user_.empty()) out << " user_info(" << user_ << ")";
  if (ip_v_ != kNoHost) out << " host(" << host_ << ") IPv(" << static_cast<unsigned>(ip_v_) << ")";
  if (!port_.empty()) out << " port(" << port_ << ")";
  if (!path_.empty()) out << " path(" << path_ << ")";
  if (!query_.empty()) {
    std::string entries;
    for (const auto& kv : query_) entries += "<key(" + kv.key + ") val(" + kv.val + ")> ";
    entries.pop_back();
    out << " query(" << entries << ")";
  }
  if (!fragment_.empty()) out << "fragment(" << fragment_ << ") ";
  out << "}";
  return out;
}
