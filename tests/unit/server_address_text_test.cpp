// Address normalisation, the clipboard suggestion and the text helpers under
// them: what typed, pasted and linked text turns into.
#include "connection/server_address_text.hpp"
#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct NormalizeRow {
  int line;
  const char* input;
  const char* base; // null: unusable
  const char* host;
};

void expectNormalized(const NormalizeRow& row) {
  const auto result = normalizeServerAddress(row.input);
  if (!row.base) {
    EXPECT_FALSE(result) << "line " << row.line << ": " << result->base.absoluteString();
    return;
  }
  ASSERT_TRUE(result) << "line " << row.line << ": unusable";
  EXPECT_EQ(result->base.absoluteString(), row.base) << "line " << row.line;
  EXPECT_EQ(result->host, row.host) << "line " << row.line;
}

TEST(NormalizeServerAddressTest, KeepsSchemeHostAndPortAndDropsTheRest) {
  const NormalizeRow rows[] = {
      {__LINE__, "  example.test  ", "https://example.test", "example.test"},
      {__LINE__, "\u00A0example.test\u2028", "https://example.test", "example.test"},
      {__LINE__, "dispatch", "https://dispatch", "dispatch"},
      {__LINE__, "https://example.test/", "https://example.test", "example.test"},
      {__LINE__, "https://Acme.Example.TEST/jobs", "https://Acme.Example.TEST",
       "Acme.Example.TEST"},
      {__LINE__, "example.test:8443/app", "https://example.test:8443", "example.test"},
      {__LINE__, "ftp://example.test/x", "ftp://example.test", "example.test"},
      {__LINE__, "HTTPS://EXAMPLE.TEST", "https://EXAMPLE.TEST", "EXAMPLE.TEST"},
      {__LINE__, "https://[2001:db8::1]:8443/a", "https://[2001:db8::1]:8443", "2001:db8::1"},
      {__LINE__, "[2001:db8::1]", "https://[2001:db8::1]", "2001:db8::1"},
      {__LINE__, "example.test:", "https://example.test", "example.test"},
  };
  for (const auto& row : rows)
    expectNormalized(row);
}

TEST(NormalizeServerAddressTest, RaisesPlainHttpOnlyForHostsThatAreNotLocal) {
  const NormalizeRow rows[] = {
      {__LINE__, "http://localhost:8000/app?x=1#top", "http://localhost:8000", "localhost"},
      {__LINE__, "http://printer.local", "http://printer.local", "printer.local"},
      {__LINE__, "http://10.0.0.5", "https://10.0.0.5", "10.0.0.5"},
      {__LINE__, "http://Localhost", "https://Localhost", "Localhost"},
      {__LINE__, "http://printer.LOCAL", "https://printer.LOCAL", "printer.LOCAL"},
      {__LINE__, "http://127.255.255.254:81", "http://127.255.255.254:81", "127.255.255.254"},
      {__LINE__, "http://[::1]:8080", "http://[::1]:8080", "::1"},
      {__LINE__, "http://128.0.0.1", "https://128.0.0.1", "128.0.0.1"},
      {__LINE__, "http://126.255.255.255", "https://126.255.255.255", "126.255.255.255"},
      {__LINE__, "http://127.example.test", "https://127.example.test", "127.example.test"},
      {__LINE__, "http://[::2]", "https://[::2]", "::2"},
      {__LINE__, "HTTP://example.test", "https://example.test", "example.test"},
      {__LINE__, "HTTP://localhost:8000", "http://localhost:8000", "localhost"},
  };
  for (const auto& row : rows)
    expectNormalized(row);
}

// What the user is asked about ("Connect to 127.0.0.1:8765?") and whether a
// failure must say that https was tried.
TEST(NormalizeServerAddressTest, NamesThePortOnlyWhenWrittenAndSaysWhenHttpWasRaised) {
  struct Row {
    const char* name;
    const char* input;
    const char* hostAndPort;
    bool raised;
  } rows[] = {
      {"empty port", "example.test:", "example.test", false},
      {"IPv6 with a port", "http://[::1]:8080", "[::1]:8080", false},
      {"IPv6 without a port", "https://[2001:db8::1]", "2001:db8::1", false},
      {"raised", "http://example.test:81", "example.test:81", true},
      {"raised in capitals", "HTTP://example.test", "example.test", true},
  };
  for (const auto& row : rows) {
    const auto result = normalizeServerAddress(row.input);
    ASSERT_TRUE(result) << row.name;
    EXPECT_EQ(result->hostAndPort, row.hostAndPort) << row.name;
    EXPECT_EQ(result->raisedToHttps, row.raised) << row.name;
  }
}

TEST(NormalizeServerAddressTest, RefusesTextWithoutAUsableHostOrWithCredentials) {
  const NormalizeRow rows[] = {
      {__LINE__, "https://app.haulvane.com@evil.test", nullptr, nullptr},
      {__LINE__, "https://ops:s3cret@example.test/x", nullptr, nullptr},
      {__LINE__, "https://@example.test", nullptr, nullptr},
      {__LINE__, " \n\t ", nullptr, nullptr},
      {__LINE__, "https://user@", nullptr, nullptr},
      {__LINE__, "https://:8080", nullptr, nullptr},
      {__LINE__, "example.test/?next=http://other.test", nullptr, nullptr},
      {__LINE__, "exam ple.test", nullptr, nullptr},
      {__LINE__, "example.test\nsecond line", nullptr, nullptr},
      {__LINE__, "example.test:port", nullptr, nullptr},
      {__LINE__, "b\u00FCcher.example", nullptr, nullptr},
      {__LINE__, "https://[::1", nullptr, nullptr},
      {__LINE__, "mailto:someone@example.test?x=://", nullptr, nullptr},
      {__LINE__, "//tp://o", nullptr, nullptr},
      {__LINE__, "//example.test/next?x=https://other.test", nullptr, nullptr},
  };
  for (const auto& row : rows)
    expectNormalized(row);
}

TEST(ClipboardSuggestionTest, OffersOnlyShortWebAddressesWithADottedHost) {
  const std::string longPath(200 - std::string("https://example.test/").size(), 'a');
  struct Row {
    int line;
    std::optional<std::string> clipboard;
    std::optional<std::string> suggestion;
  } rows[] = {
      {__LINE__, "  https://example.test/jobs \n", "https://example.test/jobs"},
      {__LINE__, "http://acme.example.test:8080", "http://acme.example.test:8080"},
      {__LINE__, "https://example.test/" + longPath.substr(1),
       "https://example.test/" + longPath.substr(1)},
      {__LINE__, "https://example.test/" + longPath, std::nullopt},
      {__LINE__, "https://localhost", std::nullopt},
      {__LINE__, "example.test", std::nullopt},
      {__LINE__, "HTTPS://example.test", std::nullopt},
      {__LINE__, "ftp://example.test", std::nullopt},
      {__LINE__, "https://", std::nullopt},
      {__LINE__, "https://exa mple.test", std::nullopt},
      {__LINE__, std::nullopt, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(clipboardSuggestion(row.clipboard), row.suggestion) << "line " << row.line;
}

TEST(TextTest, CountsCharactersTrimsBlanksAndChecksUtf8) {
  EXPECT_EQ(userPerceivedLength("abc"), 3u);
  EXPECT_EQ(userPerceivedLength("e\u0301t\u00E9"), 3u) << "a combining mark joins its letter";
  EXPECT_EQ(userPerceivedLength("\u2764\uFE0F"), 1u);
  EXPECT_EQ(userPerceivedLength("a\xFF\xFE"), 3u);

  EXPECT_EQ(trimWhitespaceAndLineBreaks("\u3000 a b \u0085\n"), "a b");
  EXPECT_EQ(trimWhitespaceAndLineBreaks("\xFF x \xFE"), "\xFF x \xFE") << "stray bytes stay";
  EXPECT_EQ(trimWhitespaceAndLineBreaks("\r\n"), "");

  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("plain \u00E9 \U0001F600"));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"})
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
}

// A server's text in a dialog: one line, nothing that hides or reorders
// what is shown, never more than the limit (here 10), cut between characters.
TEST(TextTest, MakesAServersTextOneShortLineOfVisibleCharacters) {
  struct Row {
    const char* name;
    std::string text;
    std::string shown;
  } rows[] = {
      {"emoji", "Tow \U0001F69A", "Tow \U0001F69A"},
      {"exactly the limit", "0123456789", "0123456789"},
      {"line breaks and tabs", "Ac\r\n\tTow\u2028Co", "Ac Tow Co"},
      {"blanks at the ends", " \n Acme \u00A0", "Acme"},
      {"C0 controls and DEL", "Ac\ame\x1B[1m\x7F", "Acme[1m"},
      {"C1 controls", "Ac\u009Bme\u0085Tow", "Acme Tow"},
      {"right-to-left override", "Acme \u202Ewot", "Acme wot"},
      {"isolates, marks, zero width", "\u2067A\u200Fc\u200Bm\uFEFFe\u2069", "Acme"},
      {"nothing visible", "\u202E\n\x01", ""},
      {"not UTF-8", "Acme\xFF", "Acme\uFFFD"},
      {"one over the limit", "0123456789X", "012345678\u2026"},
      {"cut between multi-byte characters", std::string(6, 'a') + "\u00E9\u00E9\u00E9\u00E9\u00E9",
       "aaaaaa\u00E9\u00E9\u00E9\u2026"},
      {"cut at a blank", "01234567 89", "01234567\u2026"},
      {"huge", std::string(1 << 20, 'x'), "xxxxxxxxx\u2026"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(oneLineForDisplay(row.text, 10), row.shown) << row.name;
}

} // namespace
} // namespace velmora
