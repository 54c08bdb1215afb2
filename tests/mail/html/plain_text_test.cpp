#include "mail/html/plain_text.hpp"

#include "support/expect.hpp"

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

}  // namespace
}  // namespace plivet::test
