#include "framework/services/net/url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using ::testing::ElementsAre;
using KV = Url::KeyVal;

namespace {

struct ParseCase {
  const char* text;
  const char* scheme;
  const char* user;
  const char* host;
  int ipv;
  const char* port;
  const char* path;
  Url::Query query;
  const char* fragment;
};

TEST(UrlTest, ParsesEveryComponent) {
  const ParseCase cases[] = {
      {"kaldorcrodmere://b/ABC", "kaldorcrodmere", "", "b", 0, "", "/ABC", {}, ""},
      {"X://MyHost:81/a/./b/../c?x=1+2&y=%41#top", "x", "", "myhost", 0, "81", "/a/c", {{"x", "1 2"}, {"y", "A"}}, "top"},
      {"https://h:443/", "https", "", "h", 0, "443", "/", {}, ""},
      {"mailto:someone", "mailto", "", "", 255, "", "someone", {}, ""},
      {"//h/p", "", "", "h", 0, "", "/p", {}, ""},
      {"x:///p", "x", "", "", 0, "", "/p", {}, ""},
      {"x:p", "x", "", "", 255, "", "p", {}, ""},
      {"x:", "x", "", "", 255, "", "", {}, ""},
      {"a/b:c", "", "", "", 255, "", "a/b:c", {}, ""},
      {"x://h:0", "x", "", "h", 0, "0", "", {}, ""},
      {"x://Us-er:pw@h", "x", "Us-er:pw", "h", 0, "", "", {}, ""},
      {"x://1.2.3.4:8/", "x", "", "1.2.3.4", 4, "8", "/", {}, ""},
      {"x://1.2.3/", "x", "", "1.2.3", 0, "", "/", {}, ""},
      {"x://[::1]/", "x", "", "::1", 6, "", "/", {}, ""},
      {"x://[0:0:0:0:0:0:0:1]/", "x", "", "::1", 6, "", "/", {}, ""},
      {"x://[0:0:0:0:0:0:0:0]/", "x", "", "::", 6, "", "/", {}, ""},
      {"x://[1:0:0:2:0:0:0:3]/", "x", "", "1:0:0:2::3", 6, "", "/", {}, ""},
      {"x://[1:0:0:2:0:0:3:4]/", "x", "", "1::2:0:0:3:4", 6, "", "/", {}, ""},
      {"x://[2001:DB8:0:0:1:0:0:1]:9/", "x", "", "2001:db8::1:0:0:1", 6, "9", "/", {}, ""},
      {"x://[1:2:3:4:5:6:7:0]", "x", "", "1:2:3:4:5:6:7:0", 6, "", "", {}, ""},
      {"x://[::ffff:192.168.0.1]/", "x", "", "::ffff:192.168.0.1", 6, "", "/", {}, ""},
      {"x://[1::1.2.3.4]/", "x", "", "1::1.2.3.4", 6, "", "/", {}, ""},
      {"x://[v7.Fut:ure]/", "x", "", "Fut:ure", 7, "", "/", {}, ""},
      {"x://[::1]junk:1/", "x", "", "::1", 6, "", "/", {}, ""},
      {"x://h/a//b/./c/../", "x", "", "h", 0, "", "/a/b/", {}, ""},
      {"a/b/..", "", "", "", 255, "", "a", {}, ""},
      {"/a/b/.", "", "", "", 255, "", "/a/b/", {}, ""},
      {"/..", "", "", "", 255, "", "/", {}, ""},
      {"x://h/%2e%2E/a%20b", "x", "", "h", 0, "", "/a b", {}, ""},
      {"x://h?a&&b", "x", "", "h", 0, "", "", {{"a", ""}, {"", ""}, {"b", ""}}, ""},
      {"x://h?a=1&", "x", "", "h", 0, "", "", {{"a", "1"}, {"", ""}}, ""},
      {"x://h?a=b=c;d=%26#f/?x", "x", "", "h", 0, "", "", {{"a", "b=c"}, {"d", "&"}}, "f/?x"},
      {"x://h?#", "x", "", "h", 0, "", "", {}, ""},
      {"#only", "", "", "", 255, "", "", {}, "only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Url url(c.text);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.user_info(), c.user);
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.ip_version(), c.ipv);
    EXPECT_EQ(url.port(), c.port);
    EXPECT_EQ(url.path(), c.path);
    EXPECT_EQ(url.query(), c.query);
    EXPECT_EQ(url.fragment(), c.fragment);
  }
}

TEST(UrlTest, MalformedTextThrowsTheMessageOfItsComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"1x:foo", "Scheme in '1x:foo' is invalid"},
      {":foo", "Scheme in ':foo' is invalid"},
      {"x://a b@h", "User info in 'x://a b@h' is invalid"},
      {"x://a%20b@h", "User info in 'x://a%20b@h' is invalid"},
      {"x://[::1", "Missing ] in 'x://[::1'"},
      {"x://[g::1]/", "Host address in 'x://[g::1]/' is invalid"},
      {"x://[:]/", "Host address in 'x://[:]/' is invalid"},
      {"x://[v1.a b]/", "Host address in 'x://[v1.a b]/' is invalid"},
      {"x://h%41/", "Host address in 'x://h%41/' is invalid"},
      {"x://[1:2]/", "IPv6 [1:2] is invalid"},
      {"x://[1::2::3]/", "IPv6 [1::2::3] is invalid"},
      {"x://[1:2:3:4:5:6:7:8:9]/", "IPv6 [1:2:3:4:5:6:7:8:9] is invalid"},
      {"x://[::1.2.3]/", "IPv6 [::1.2.3] is invalid"},
      {"x://h:", "Port '' in 'x://h:' is invalid"},
      {"x://h:080", "Port '080' in 'x://h:080' is invalid"},
      {"x://h:65536", "Port '65536' in 'x://h:65536' is invalid"},
      {"x://h:8a", "Port '8a' in 'x://h:8a' is invalid"},
      {"x://[::1]:", "Port '' in 'x://[::1]:' is invalid"},
      {"x://h/a b", "Path '/a b' in 'x://h/a b' is invalid"},
      {"x://h/%zz", "Invalid percent encoding"},
      {"x://h/%4", "Invalid percent encoding"},
      {"x://h?a b=1", "Query key 'a b' in 'x://h?a b=1' is invalid"},
      {"x://h?a=[1]", "Query value '[1]' in 'x://h?a=[1]' is invalid"},
      {"x://h?a=%g1", "Invalid percent encoding"},
      {"x://h#a#b", "Fragment 'a#b' in 'x://h#a#b' is invalid"},
      {std::string(8001, 'a'), "URI is longer than 8000 characters"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const Url url(text);
    try {
      (void)url.host();
      ADD_FAILURE() << "no error";
    } catch (const Url::parse_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    // A failed parse changes nothing, so the next read fails the same way.
    EXPECT_THROW((void)url.path(), Url::parse_error);
  }
  EXPECT_NO_THROW((void)Url(std::string(8000, 'a')).path());
}

TEST(UrlTest, BuildsTextFromTheComponents) {
  const std::pair<const char*, const char*> cases[] = {
      {"X://MyHost:81/a/./b/../c?x=1+2&y=%41#top", "x://myhost:81/a/c?x=1+2&y=A#top"},
      {"https://h:443/p", "https://h/p"},
      {"http://h:80/p", "http://h/p"},
      {"http://h:443/p", "http://h:443/p"},
      {"https://h:80/p", "https://h:80/p"},
      {"x://[0:0:0:0:0:0:0:1]:8/", "x://[::1]:8/"},
      {"x://[vA.b:c]/", "x://[va.b:c]/"},
      {"x://h/a%25b/%C3%A9", "x://h/a%25b/%C3%A9"},
      {"x://h?k%3D=v%3D&a%2Bb=c%26d;e%3Bf", "x://h?k%3D=v=&a%2Bb=c%26d&e%3Bf"},
      {"x://h?a=&b", "x://h?a&b"},
      {"x://h#%23x", "x://h#%23x"},
      {"x:///p", "x:/p"},
      {"mailto:someone", "mailto:someone"},
      {"", ""},
  };
  for (const auto& [text, built] : cases) {
    SCOPED_TRACE(text);
    const Url url(text);
    EXPECT_EQ(url.build_url(), built);
  }
}

TEST(UrlTest, BuildRefusesComponentsThatCannotBeWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"x:a:b", "The first segment of the relative path can't contain ':'"},
      {"x://h?=1", "First query entry has no key"},
      {"x://h?a=1&", "A query entry has no key"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const Url url(text);
    try {
      url.build_url();
      ADD_FAILURE() << "no error";
    } catch (const Url::build_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  Url noHost("x:/p");
  noHost.user_info("me");
  EXPECT_THROW(noHost.build_url(), Url::build_error);
  Url withPort("x:/p");
  withPort.port("8");
  try {
    withPort.build_url();
  } catch (const Url::build_error& e) {
    EXPECT_STREQ(e.what(), "Port defined, but host is empty");
  }
  Url relative("x://h");
  relative.path("a");
  try {
    relative.build_url();
  } catch (const Url::build_error& e) {
    EXPECT_STREQ(e.what(), "Path must start with '/' when host is not empty");
  }
}

TEST(UrlTest, SettersCheckTheirValueAndMarkTheTextStale) {
  Url url("http://h:8080/a");
  url.scheme("HTTPS").host("Example.COM").port("443").path("/x/./y/../z").fragment("f r");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.host(), "example.com");
  EXPECT_EQ(url.port(), "");  // the scheme's own port is stored as none
  EXPECT_EQ(url.path(), "/x/z");
  EXPECT_EQ(url.build_url(), "https://example.com/x/z#f%20r");

  Url http("x://h:80/");
  http.scheme("http");
  EXPECT_EQ(http.port(), "");

  Url hosts("x://h/");
  hosts.host("10.0.0.255");
  EXPECT_EQ(hosts.ip_version(), 4);
  hosts.host("0:0:0:0:0:0:0:1");
  EXPECT_EQ(hosts.host(), "::1");
  EXPECT_EQ(hosts.ip_version(), 6);
  hosts.host("cafe.de");  // hexadecimal letters and dots only: still a host name
  EXPECT_EQ(hosts.ip_version(), 0);
  hosts.host("ab:cd", 9);
  EXPECT_EQ(hosts.build_url(), "x://[v9.ab:cd]/");
  hosts.host("");
  EXPECT_EQ(hosts.ip_version(), 255);

  const std::pair<std::function<void(Url&)>, std::string> refused[] = {
      {[](Url& u) { u.scheme("1x"); }, "Invalid scheme '1x'"},
      {[](Url& u) { u.host("1.2.3.256"); }, "Invalid IPv4 address '1.2.3.256'"},
      {[](Url& u) { u.host("01.2.3.4"); }, "Invalid IPv4 address '01.2.3.4'"},
      {[](Url& u) { u.host("1:2"); }, "Invalid IPv6 address '1:2'"},
      {[](Url& u) { u.host("cafe", 6); }, "Invalid IPv6 address 'cafe'"},
      {[](Url& u) { u.host("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255"); },
       "Invalid IPv6 address 'ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255'"},
      {[](Url& u) { u.host("x y", 9); }, "Invalid IPvFuture address 'x y'"},
      {[](Url& u) { u.host("a b"); }, "Invalid host 'a b'"},
      {[](Url& u) { u.host(std::string(254, 'a')); }, "Host is longer than 253 characters '" + std::string(254, 'a') + "'"},
      {[](Url& u) { u.port("65536"); }, "Invalid port '65536'"},
      {[](Url& u) { u.port(""); }, "Invalid port ''"},
      {[](Url& u) { u.user_info(std::string(257, 'u')); },
       "User info is longer than 256 characters '" + std::string(257, 'u') + "'"},
      {[](Url& u) { u.fragment(std::string(257, 'f')); },
       "Fragment is longer than 256 characters '" + std::string(257, 'f') + "'"},
      {[](Url& u) { u.path(std::string(8001, 'p')); },
       "Path is longer than 8000 characters '" + std::string(8001, 'p') + "'"},
  };
  for (const auto& [set, message] : refused) {
    Url u("x://h:1/p#f");
    try {
      set(u);
      ADD_FAILURE() << "no error for " << message.substr(0, 40);
    } catch (const Url::parse_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(u.build_url(), "x://h:1/p#f");  // the refused value changed nothing
  }
}

TEST(UrlTest, BytesOutsideTheAsciiRangeAreWrittenAsUppercaseEscapes) {
  Url url("x://h/");
  url.path("/\xC3\xA9").fragment("\x01").user_info("u s:p");
  EXPECT_EQ(url.build_url(), "x://u%20s:p@h/%C3%A9#%01");
  EXPECT_EQ(Url("x://h/%C3%A9").path(), "/\xC3\xA9");
}

TEST(UrlTest, CopiesCarryTheirStateAndClearEmptiesEverything) {
  Url unparsed("x://h/p");
  Url copy(unparsed);
  EXPECT_EQ(copy.host(), "h");

  Url changed("x://h/p");
  changed.path("/q");
  Url assigned("y://other/");
  assigned = changed;
  EXPECT_EQ(assigned.build_url(), "x://h/q");
  Url moved(std::move(assigned));
  EXPECT_EQ(moved.path(), "/q");

  moved.clear();
  EXPECT_EQ(moved.build_url(), "");
  EXPECT_EQ(moved.ip_version(), 255);
  EXPECT_TRUE(moved.query().empty());
}

TEST(UrlTest, OutputDumpsTheNonEmptyComponents) {
  std::ostringstream a;
  Url("X://u@MyHost:81/a?x=1+2&y#top").output(a);
  EXPECT_EQ(a.str(),
            "Url:{url(x://u@myhost:81/a?x=1+2&y#top) scheme(x) user_info(u) host(myhost) IPv(0) port(81) path(/a) "
            "query(<key(x) val(1 2)> <key(y) val()>)fragment(top) }");
  std::ostringstream b;
  Url("mailto:someone").output(b);
  EXPECT_EQ(b.str(), "Url:{url(mailto:someone) scheme(mailto) path(someone)}");
}

}  // namespace
