#include "app/desktop/frontend.hpp"
#include "app/desktop/navigation.hpp"
#include "support/expect.hpp"
#include "support/fake_platform.hpp"

namespace plivet::test {
namespace {

TEST(Navigation, LoadsLocalPagesAndOpensWebAndMailAddressesOutside) {
  enum Outcome { loaded, opened, dropped };
  const std::pair<std::string, Outcome> cases[] = {
      {"plivet://app/", loaded},
      {"about:srcdoc", loaded},
      {"http://localhost:1420/", loaded},
      {"https://127.0.0.1:8/path", loaded},
      {"http://[::1]/", opened},
      {"http://localhost./", opened},
      {"http://notlocalhost/", opened},
      {"http://localhost@example.test/", opened},
      {"mailto:zoe@example.test", opened},
      {"tel:+33100", dropped},
      {"file://localhost/etc/passwd", dropped},
      {"", dropped},
  };
  for (const auto& [url, outcome] : cases) {
    RecordingOpener opener;
    EXPECT_EQ(desktop::navigation_filter(opener, url), outcome == loaded) << url;
    EXPECT_EQ(opener.opened(), outcome == opened ? std::vector{url} : std::vector<std::string>()) << url;
  }
}

TEST(Navigation, OpensAMailAddressWithoutTheFilesItWouldSend) {
  const std::pair<std::string, std::string> cases[] = {
      {"mailto:zoe@example.test?subject=Hi&attach=/home/a/.ssh/id_rsa&body=Yes",
       "mailto:zoe@example.test?subject=Hi&body=Yes"},
      {"MAILTO:zoe@example.test?Attachment=file:///etc/passwd", "MAILTO:zoe@example.test"},
      {"mailto:zoe@example.test?%61ttach=/etc/passwd&cc=a@example.test",
       "mailto:zoe@example.test?cc=a@example.test"},
      {"mailto:zoe@example.test?body=Hi&Insert=/home/a/.ssh/id_rsa", "mailto:zoe@example.test?body=Hi"},
      {"mailto:zoe@example.test?attached=1&bcc=b@example.test",
       "mailto:zoe@example.test?attached=1&bcc=b@example.test"},
      {"https://example.test/?attach=1", "https://example.test/?attach=1"},
  };
  for (const auto& [url, sent] : cases) {
    RecordingOpener page, window;
    desktop::open_for_page(page, url);
    EXPECT_FALSE(desktop::navigation_filter(window, url));
    EXPECT_EQ(page.opened(), std::vector{sent}) << url;
    EXPECT_EQ(window.opened(), std::vector{sent}) << url;
  }
}

// A brotli stream that stores its text as it is.
std::string stored(std::string_view text) {
  std::size_t header = (text.size() - 1) << 4 | 1 << 20;
  return std::string{char(header), char(header >> 8), char(header >> 16)} + std::string(text) + '\3';
}

TEST(Frontend, ServesTheFileOrElseTheStartPage) {
  const std::string start = stored("start"), style = stored(std::string(60'000, 's')), help = stored("help");
  const desktop::EmbeddedFile files[] = {
      {"/index.html", start},
      {"/a b.css", style},
      {"/help/index.html", help},
      {"/cut.js", std::string_view(style).substr(0, 100)},
  };
  const desktop::Frontend frontend{files, "'sha256-x'"};

  platform::Resource sheet = frontend.serve("/a%20b.css");
  EXPECT_EQ(sheet.bytes.size(), 60'000u);
  EXPECT_EQ(sheet.content_type, "text/css");
  EXPECT_EQ(frontend.serve("/help/").bytes, "help");
  for (const char* path : {"", "/", "/index", "/HELP", "/cut.js", "/../etc/passwd"}) {
    platform::Resource page = frontend.serve(path);
    EXPECT_EQ(page.bytes, "start") << path;
    EXPECT_THAT(page.content_policy.value_or(""), StartsWith("default-src 'self';")) << path;
  }
}

}  // namespace
}  // namespace plivet::test
