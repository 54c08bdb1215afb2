#include "mail/signature/sanitizer.hpp"

#include <fmt/core.h>

#include <optional>
#include <utility>

#include "support/expect.hpp"

namespace plivet::test {
namespace {

using signature::sanitize_html;

TEST(Sanitizer, KeepsWhatMailNeeds) {
  for (
      const char* html : {
          R"(<style>p > a { content: "&" }</style><center><font color="red" face="Arial">"é"&nbsp;&amp;</font></center>)",
          R"(<table cellpadding="1" bgcolor="#fff"><tbody><tr><td colspan="2">x<br></td></tr></tbody></table>)",
          R"(<img src="data:image/png;base64,AAAA" alt="&quot;"><img src="cid:logo"><img src="logo.png">)",
          R"(<img src="data:image/svg+xml,&lt;svg&gt;&lt;/svg&gt;">)",
          R"(<a href="tel:+33" target="_blank" rel="noopener noreferrer">x</a>)",
      }) {
    EXPECT_EQ(sanitize_html(html), html);
  }
}

TEST(Sanitizer, RemovesWhatCouldActOrDeceive) {
  const std::string bare_link = R"(<a rel="noopener noreferrer">x</a>)";
  const std::pair<std::string, std::string> cases[] = {
      {"<html><head><title>t</title></head><body onload=a()><script>a()</script>x<!--[if mso]>y<![endif]-->",
       "x"},
      {"<p id=a onclick=a() class=b>x", R"(<p class="b">x</p>)"},
      {"<form action=/x><input name=p>x<select><option>y</select></form><template>z</template>", "xy"},
      {"<iframe src=//x><b></iframe>", "&lt;b&gt;"},
      {"<b title=&#xFFFFFFBB;>&#xFFFFFFBB;", "<b title=\"\uFFFD\">\uFFFD</b>"},
      {"<table><tfoot><tr><td>x", "<table><tr><td>x</td></tr></table>"},
      {"<a href='javascript:a()' rel=opener>x</a>", bare_link},
      {"<a href='\x0C java&#10;script:a()'>x</a>", bare_link},
      {"<a href=' DATA:text/html,x'>x</a>", bare_link},
      {"<a href='da&#9;ta:text/html,x'>x</a>", bare_link},
      {"<a href='https://'>x</a>", bare_link},
      {"<img src=javascript:a() background=file:///etc/passwd>", "<img>"},
      {"<b title='</b><img onerror=a()>'>", R"(<b title="&lt;/b&gt;&lt;img onerror=a()&gt;"></b>)"},
      {"<svg><style>&lt;/style&gt;&lt;img src=x onerror=a()&gt;</style></svg>",
       "<style>&lt;/style&gt;&lt;img src=x onerror=a()&gt;</style>"},
      {"<table><svg><select><title><select><td>x", "<table></table>"},
  };
  for (const auto& [html, clean] : cases) EXPECT_EQ(sanitize_html(html), clean) << html;
}

std::string repeated(fmt::format_string<int&> piece, int count) {
  std::string text;
  for (int index = 0; index < count; ++index) text += fmt::format(piece, index);
  return text;
}

TEST(Sanitizer, ShowsMarkupThatIsTooCostlyAsText) {
  const std::string long_text(1'000'000, 'x');
  for (const std::string& markup : {
           repeated("<div>", 300'000),
           "<p" + repeated(" a{}", 300'000) + ">",
           "<p>" + repeated("<b class={}>", 3'000) + repeated("<p>x", 3'000),
           long_text + "<xmp><a b='</xmp>" + repeated("<span>", 200'000) + "<b>" + long_text + "'>",
       }) {
    const std::string shown = sanitize_html(markup + "<i>1 &lt; 2");
    EXPECT_TRUE(shown.ends_with("1 &lt; 2")) << markup.substr(0, 20);
  }
}

TEST(Sanitizer, KeepsLargePicturesButNeverMultipliesThem) {
  const std::string picture = "data:image/png;base64," + std::string(4'000'000, 'A') + "==";
  const std::string html = repeated("<b>{}</b>", 2'000) + "<img src=\"" + picture + "\">";
  EXPECT_TRUE(sanitize_html(html) == html);
  EXPECT_LT(sanitize_html("<p><b background='" + picture + "'>" + repeated("<p>x", 1'000)).size(),
            2 * picture.size());
}

TEST(Sanitizer, WalksATreeDeeperThanTheStack) {
  EXPECT_TRUE(sanitize_html(repeated("<span>", 100'000)).ends_with("</span>"));
}

// Past the query a backslash is data, and what names no host stays local however it is written.
TEST(Sanitizer, WritesOutWhereAPageLoadsAnAddressFrom) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"(\/cdn.example\a?b\c#d\e)", R"(https://cdn.example/a?b\c#d\e)"},
      {R"(Http:\\\cdn.example#\a)", R"(Http://cdn.example#\a)"},
      {R"(https:cdn.example)", "https://cdn.example"},
      {R"(\cdn.example/a)", std::nullopt},
      {R"(?\\cdn.example)", std::nullopt},
      {R"(ftp:\\cdn.example)", std::nullopt},
      {R"(httpx://cdn.example)", std::nullopt},
  };
  for (const auto& [written, loaded] : cases) EXPECT_EQ(signature::web_address(written), loaded) << written;
}

}  // namespace
}  // namespace plivet::test
