#include "mail/html/plain_text.hpp"

#include <fmt/format.h>

#include "support/expect.hpp"

// Counts the parser's runs: the test links with the parser's entry point wrapped.
namespace {
std::size_t parses = 0;
}

extern "C" {
struct GumboInternalOutput;
struct GumboInternalOptions;
GumboInternalOutput* __real_gumbo_parse_with_options(const GumboInternalOptions* options, const char* buffer,
                                                     std::size_t length);
GumboInternalOutput* __wrap_gumbo_parse_with_options(const GumboInternalOptions* options, const char* buffer,
                                                     std::size_t length) {
  ++parses;
  return __real_gumbo_parse_with_options(options, buffer, length);
}
}

namespace plivet::test {
namespace {

TEST(PlainText, DecodesEachKindOfCharacterReference) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"&eacute;&Eacute;&euro;&hellip;", "éÉ€…"},
      {"&eacutx; &Eacutx;", "&eacutx; &Eacutx;"},
      {"&notit; &copy2025 &ampx", "¬it; ©2025 &x"},
      {"&#233;&#xE9;&#XE9;&#0233 &#xe9", "éééé é"},
      {"&#x;&#;&#12ab;&#xg;&#99999999999;", "&#x;&#;\fab;&#xg;\uFFFD"},
      {"&#0;&#128;&#xD800;&#1114112;&#13;&#x20;", "\uFFFD€\uFFFD\uFFFD\r "},
      {"&#4294967295 &#xffffffff; &#4294967361; &#x80000026; &#99999999ab; &#x110000g;",
       "\uFFFD \uFFFD \uFFFD \uFFFD \uFFFDab; \uFFFDg;"},
      {"?a=1&b=2&copy=3&euro;=4", "?a=1&b=2&copy=3€=4"},
      {"<a title='&copy;'>&copy;</a><style>&copy;</style><!-- &copy; -->", "©"},
      {"fin &copy", "fin ©"},
      {"fin &", "fin &"},
      {"fin &#x", "fin &#x"},
      {"fin &CounterClockwiseContourIntegral;", "fin ∳"},
      {"fin &CounterClockwiseContourIntegralX;", "fin &CounterClockwiseContourIntegralX;"},
      {"<p>&hellip;\n   &hellip;</p><pre>&hellip;\n&hellip;</pre>", "\n\n… …\n\n…\n…\n"},
      {"&#32;<td>&#32;</td>&#32;&nbsp;x<p>&#x20;&#x20;</p>", "   \u00A0x\n\n\n"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(html::to_plain_text(html), text) << html;
}

// A browser reads no tags there, so a style tag must not hide the rest of the mail.
TEST(PlainText, ReadsTheContentOfTextualElementsAsText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a<xmp><style>b</XMP>c", "a<style>bc"},
      {"a<textarea><style>&eacute;</textarea><p>c</p>", "a<style>é\n\nc\n\n"},
      {"a<plaintext><p>b</plaintext><style>c", "a<p>b</plaintext><style>c"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(html::to_plain_text(html), text) << html;
}

// One parse for each reference made such a mail take seconds.
TEST(PlainText, ParsesTheReferencesOfALargeMailTogether) {
  std::string html = "<p>";
  for (int index = 0; index < 100'000; ++index) html += fmt::format("&eacutx;&u{};\n", index);
  html += "&hellip;</p>";
  parses = 0;
  const std::string text = html::to_plain_text(html);
  EXPECT_LE(parses, 100U);
  EXPECT_THAT(text, StartsWith("\n\n&eacutx;&u0; &eacutx;&u1; "));
  EXPECT_THAT(text, testing::EndsWith("&eacutx;&u99999; …\n\n"));
}

}  // namespace
}  // namespace plivet::test
