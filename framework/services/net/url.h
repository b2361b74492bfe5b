#pragma once
// One URL in the generic syntax of RFC 3986, split into its components the first time any of
// them is read. Splitting validates every component, decodes percent escapes, lower-cases the
// scheme and registered host names, removes dot segments from the path, writes IPv6 hosts in
// their canonical form and breaks the query into key/value pairs. Setters replace single
// components with their own checks; build_url writes the text back.
//
// Errors are thrown as Url::parse_error or Url::build_error. Code that reads a URL from outside
// (an incoming deep link) catches both where it parses, so a malformed link never ends the app.
// A Url belongs to one thread at a time; even reading a const Url fills its components.
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

class Url {
 public:
  class parse_error : public std::invalid_argument {
   public:
    explicit parse_error(const std::string& what) : std::invalid_argument(what) {}
  };
  class build_error : public std::runtime_error {
   public:
    explicit build_error(const std::string& what) : std::runtime_error(what) {}
  };

  struct KeyVal {
    std::string key;
    std::string val;
    bool operator==(const KeyVal&) const = default;
  };
  using Query = std::vector<KeyVal>;

  // Kinds of host (ip_version()): no host, registered name, IPv4, IPv6; any other value is the
  // version digit of an IPvFuture literal.
  static constexpr uint8_t kNoHost = 255;
  static constexpr uint8_t kRegName = 0;

  explicit Url(const std::string& text = std::string());
  Url(const Url& other) { assign(other); }
  Url(Url&& other) noexcept { assign(std::move(other)); }
  Url& operator=(const Url& other) {
    if (this != &other) assign(other);
    return *this;
  }
  Url& operator=(Url&& other) noexcept {
    if (this != &other) assign(std::move(other));
    return *this;
  }
  Url& assign(const Url& other);
  Url& assign(Url&& other) noexcept;

  // Readers: each splits the text first when that has not happened yet (and may throw).
  const std::string& scheme() const;
  const std::string& user_info() const;
  const std::string& host() const;
  uint8_t ip_version() const;
  const std::string& port() const;
  const std::string& path() const;
  const Query& query() const;
  const std::string& fragment() const;

  // Setters: each splits first, checks the value (throwing parse_error) and marks the text stale.
  Url& scheme(const std::string& s);
  Url& user_info(const std::string& s);
  Url& host(const std::string& h, uint8_t ipVersion = kRegName);
  Url& port(const std::string& p);
  Url& path(const std::string& p);
  Url& fragment(const std::string& f);

  // Empties the text and every component.
  Url& clear();

  void parse_url() const;
  // Writes the text from the components when it is stale and answers it.
  const std::string& build_url() const;
  // A one-line diagnostic dump.
  std::ostream& output(std::ostream& out) const;

 private:
  void ensureParsed() const {
    if (!parsed_) parse_url();
  }
  void clearFields() const;

  mutable std::string scheme_;
  mutable std::string user_;
  mutable std::string host_;
  mutable std::string port_;
  mutable std::string path_;
  mutable Query query_;
  mutable std::string fragment_;
  mutable std::string url_;
  mutable bool parsed_ = false;
  mutable bool built_ = false;
  mutable uint8_t ip_v_ = kNoHost;
};

// The text with every byte that keep refuses written as "%XX" (upper-case hex digits).
std::string percentEncode(const std::string& text, bool (*keep)(unsigned char));
