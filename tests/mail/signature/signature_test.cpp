#include "mail/signature/signature.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(Signature, ReadsAsTextWithItsHiddenAddressesSpeltOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"<p>Zoé</p><p><a href='https://x.org/?a&amp;b'>Site</a></p>", "Zoé\nSite (https://x.org/?a&b)"},
      {"<a href='https://www.x.org/'>WWW.X.org</a> <a href='mailto:z@x.org'>mail</a>", "WWW.X.org mail"},
      {"<style>p{content:'<'}</style><br>a&nbsp;&nbsp;b \n  c<br><br><br>&#x41;", "a  b c\n\nA"},
      {"a&nbsp;&nbsp;<a href='https://x.org'><br></a>", "a"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(signature::sanitize_signature_html(html).text, text);
}

TEST(Signature, IsEmptyUnlessItHasWordsOrPictures) {
  EXPECT_EQ(signature::sanitize_signature_html(" <img src=cid:a onerror=b()> ").html, R"(<img src="cid:a">)");
  EXPECT_EQ(signature::sanitize_signature_html("<p> </p><script>a()</script>").html, "");
}

TEST(Signature, KeepsOnlyThePicturesItCarries) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(<p>Zoé</p><img src=" HTTPS://x.org/a.png"><img src="//x.org/b.gif"><img src="\\x.org/c.gif"><img src="data:image/png;base64,AA">)",
       R"(<p>Zoé</p><img src="data:image/png;base64,AA">)"},
      {R"(<div background="http://x.org/c.png">Zoé</div>)", "<div>Zoé</div>"},
      {R"(<img src="https://x.org/a.png" alt="Logo">)", ""},
      // Styles that load pictures from the web go, those that carry theirs stay.
      {R"x(<p style="color:red;background:URL( 'https://x.org/a.png' )">Zoé</p>)x", "<p>Zoé</p>"},
      {R"x(<p style="background-image:image-set(&quot;//x.org/a.png&quot; 1x)">Zoé</p>)x", "<p>Zoé</p>"},
      {R"x(<p style="background:u\72l(https://x.org/a.png)">Zoé</p>)x", "<p>Zoé</p>"},
      {R"x(<style>@import "x.css";</style><style>p{background:url(
https://x.org/a.png)}</style><p>Zoé</p>)x",
       "<style></style><style></style><p>Zoé</p>"},
      {R"x(<style>p{color:red}</style><p style="background:url(data:image/png;base64,AA)">Zoé</p>)x",
       R"x(<style>p{color:red}</style><p style="background:url(data:image/png;base64,AA)">Zoé</p>)x"},
  };
  for (const auto& [html, kept] : cases)
    EXPECT_EQ(signature::sanitize_signature_html(html).html, kept) << html;
}

TEST(TextToHtml, EscapesIndentsAndLinks) {
  EXPECT_EQ(signature::text_to_html("  1 < 2\r\nvoir HTTP://x.org/?a&\"b). https://\n"),
            "&nbsp;&nbsp;1 &lt; 2<br>\n"
            R"(voir <a href="HTTP://x.org/?a&amp;&quot;b">HTTP://x.org/?a&amp;&quot;b</a>). https://<br>)"
            "\n");
}

TEST(TrailingSignature, GoesOnlyWithItsSeparatorLine) {
  EXPECT_EQ(signature::strip_trailing_signature("Merci\n\n-- \nZoé\n ", " Zoé\n"), "Merci");
  EXPECT_EQ(signature::strip_trailing_signature("--\nZoé", "Zoé"), "");
  // A signature typed with its own separator, signed once as now or twice as it was.
  for (const char* body : {"Merci\n\n-- \nZoé", "Merci\n\n-- \n-- \nZoé"}) {
    EXPECT_EQ(signature::strip_trailing_signature(body, "-- \nZoé"), "Merci") << body;
  }
  for (const char* body : {"Merci-- \nZoé", "Merci\nZoé ", "Merci\n-- \nZoé !"}) {
    EXPECT_EQ(signature::strip_trailing_signature(body, "Zoé"), body);
  }
  // A signature of pictures alone has no words: its separator ends the body, its blank maybe trimmed.
  EXPECT_EQ(signature::strip_trailing_signature("Merci\n\n--", " "), "Merci");
  EXPECT_EQ(signature::strip_trailing_signature("-- \n", ""), "");
  for (const char* body : {"Merci", "Merci--"}) {
    EXPECT_EQ(signature::strip_trailing_signature(body, ""), body);
  }
}

}  // namespace
}  // namespace plivet::test
