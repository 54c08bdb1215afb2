#include "app/reader/message_content.hpp"
#include "app/reader/private_addresses.hpp"
#include "app/reader/remote_images.hpp"
#include "app/services/shared_state.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "mail/content/content.hpp"
#include "support/mime_parts.hpp"
#include "support/test_app.hpp"

#include <future>

namespace plivet::test {
namespace {

const std::string pixel = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
const std::string gif = "GIF89a";
const std::string gif_url = "data:image/gif;base64,R0lGODlh";

std::string img(std::string_view address) {
  return fmt::format(R"(<img src="{}">)", address);
}

const std::string absent = img(pixel + "#absent");

std::size_t count_of(std::string_view piece, std::string_view text) {
  return text::split(text, piece).size() - 1;
}

struct Display : ::testing::Test, TestApp {
  MessageContent show(std::string raw, bool with_images = false) {
    services.state.messages.insert({"account", "INBOX", 1}, std::make_shared<std::string>(std::move(raw)));
    return reader::message_content(services, "account", "INBOX", 1, with_images);
  }

  std::string with_images(const std::string& html) {
    return show(part("text/html", html), true).html.value();
  }
  void serve(const std::string& piece, const std::string& bytes) {
    web.on(piece, {.status = 200, .body = bytes});
  }
  void redirect(const std::string& piece, const std::string& to) {
    web.on(piece, {.status = 302, .headers = {{"Location", to}}});
  }
};

TEST_F(Display, APlainMailHasOnlyItsAttachmentsListed) {
  EXPECT_EQ(
      json::write(show(multipart("mixed", {part("text/plain", "hello"), part("a/b; name=x.exe", "MZ")}))),
      R"({"html":null,"remote_images":false,"attachments":)"
      R"([{"part":0,"name":"x.exe","mime":"a/b","size":2,"runnable":true}]})");
  EXPECT_EQ(failure_of([&] { show("no mail"); }), "mail illisible");
}

TEST_F(Display, JoinsTheBodyAndEmbedsItsOwnPicturesOnce) {
  const MessageContent content = show(multipart(
      "mixed", {part("text/html", "<img src=CID:LOGO onerror=a()><img src=cid:gone><a href=cid:logo>x</a>"),
                part("image/gif\r\nContent-ID: <logo>", gif), part("text/plain", "<\"a\"&b>"),
                part("image/gif", gif)}));
  EXPECT_EQ(content.html, img(gif_url) + img("cid:gone") + R"(<a rel="noopener noreferrer">x</a>)" +
                              R"(<pre style="white-space:pre-wrap;font:inherit">&lt;"a"&amp;b&gt;</pre>)" +
                              R"(<p><img src=")" + gif_url + R"(" style="max-width:100%"></p>)");
  EXPECT_FALSE(content.remote_images);
}

TEST_F(Display, LeavesACidAddressInTheTextAsWrittenAndShowsItsPicture) {
  const MessageContent content =
      show(multipart("mixed", {part("text/html", "<p>[cid:logo]</p>"), part("text/plain", "cid:logo"),
                               part("image/gif\r\nContent-ID: <logo>", gif)}));
  EXPECT_EQ(content.html,
            R"(<p>[cid:logo]</p><pre style="white-space:pre-wrap;font:inherit">cid:logo</pre>)" +
                (R"(<p><img src=")" + gif_url + R"(" style="max-width:100%"></p>)"));
  EXPECT_THAT(mapped(content.attachments, &AttachmentInfo::mime), ElementsAre("image/gif"));
}

// Within these elements a browser reads no tags, so an address there is text, and so is a style tag that
// would otherwise hide what follows the element.
TEST_F(Display, LeavesACidAddressInAnElementOfRawTextAsWritten) {
  for (const char* element : {"xmp", "textarea", "iframe", "noembed", "noframes"}) {
    const std::string html =
        fmt::format(R"(<{0}><style><img src="cid:logo"></{0}><img src="cid:logo">)", element);
    const MessageContent content =
        show(multipart("related", {part("text/html", html), part("image/gif\r\nContent-ID: <logo>", gif)}));
    EXPECT_EQ(count_of(gif_url, *content.html), 1u) << *content.html;
    EXPECT_THAT(*content.html, HasSubstr("cid:logo")) << element;
  }
  // Nothing closes a plaintext element: all that follows it is text.
  const std::string plaintext = R"(<plaintext></plaintext><img src="cid:logo">)";
  EXPECT_THAT(
      show(multipart("related", {part("text/html", plaintext), part("image/gif\r\nContent-ID: <logo>", gif)}))
          .html,
      Optional(Not(HasSubstr(gif_url))));
}

TEST_F(Display, BoundsAPictureThatIsNamedEndlessly) {
  const std::string html = text::join(std::vector(10'000, img("cid:big")), "");
  const std::string picture =
      part("image/png\r\nContent-ID: <big>", std::string(content::max_inline_image_bytes, 'x'));
  EXPECT_EQ(count_of("data:image/png", *show(multipart("related", {part("text/html", html), picture})).html),
            3u);
}

TEST_F(Display, BlanksEveryRemoteAddressUntilImagesAreAskedFor) {
  const std::string pattern = R"html(<style>a{{background:URL( '{0}' )}}</style><img src="{0}">
      <p background="{0}" style="background:url(&quot;{0}&quot;)">url(https://text.example/)</p>)html";
  for (const char* address : {"HTTP://cdn.example/a?b&amp;c", "//cdn.example/a"}) {
    const MessageContent content = show(part("text/html", fmt::format(fmt::runtime(pattern), address)));
    EXPECT_EQ(content.html, fmt::format(fmt::runtime(pattern), pixel));
    EXPECT_TRUE(content.remote_images);
  }
  EXPECT_THAT(web.requests(), IsEmpty());

  // Browsers read past the tabs, line breaks and outer spaces of an address, need no slashes after its
  // scheme, and take a backslash for a slash.
  const std::string broken = "<img src=\"ht&#9;tps://cdn.example/a\"><img src=\" &#10;//cdn.\nexample/b \">";
  const std::string slashless = R"(<img src="https:\\cdn.example\c"><img src="HTTP:cdn.example/d">)";
  const std::string backslashed =
      R"x(<img src="\\cdn.example\e"><p style="background:url(/\cdn.example/f)">)x";
  const MessageContent blanked = show(part("text/html", broken + slashless + backslashed));
  EXPECT_EQ(blanked.html, img(pixel) + img(pixel) + img(pixel) + img(pixel) + img(pixel) +
                              R"(<p style="background:url()" + pixel + R"x()"></p>)x");
  EXPECT_TRUE(blanked.remote_images);
  EXPECT_THAT(web.requests(), IsEmpty());
  serve("/a", gif);
  serve("/b", gif);
  EXPECT_EQ(with_images(broken), img(gif_url) + img(gif_url));
  // And they load them from where a browser would.
  for (const char* file : {"/c", "/d", "/e", "/f"}) serve(file, gif);
  EXPECT_EQ(
      with_images(R"(<img src="https:\\cdn.example\c"><img src="HTTPS:cdn.example/d">)" + backslashed),
      img(gif_url) + img(gif_url) + img(gif_url) + R"(<p style="background:url()" + gif_url + R"x()"></p>)x");
}

// The frame's content policy stops these too, but the reader must then offer to show the pictures.
TEST_F(Display, BlanksWhatCssLoadsWithoutUrl) {
  const std::string pattern =
      R"html(<style>@import "{0}"; p{{background:-webkit-image-set("{1}" 1x, 'c.png' 2x)}})html"
      R"html( b{{background:image-set(url("{2}") type("image/png"), "{3}")}}</style>)html"
      R"html(<p style="background:image-set(&quot;{4}&quot; 1x,linear-gradient(red,blue))">x</p>)html";
  auto written = [&](const std::vector<std::string>& addresses) {
    return fmt::format(fmt::runtime(pattern), addresses[0], addresses[1], addresses[2], addresses[3],
                       addresses[4]);
  };
  const std::string html =
      written(mapped(std::vector<std::string>{"a.css", "b.png", "d.png", "e.png", "f.png"},
                     [](const std::string& file) { return "https://cdn.example/" + file; }));
  const MessageContent content = show(part("text/html", html));
  EXPECT_EQ(content.html, written(std::vector(5, pixel)));
  EXPECT_TRUE(content.remote_images);

  serve("/f.png", gif);
  EXPECT_THAT(with_images(html), HasSubstr("image-set(&quot;" + gif_url));
  EXPECT_TRUE(show(part("text/html", "<style>@import 'https://cdn.example/a.css';</style>")).remote_images);
  EXPECT_FALSE(show(part("text/html", "<style>p{background:image-set('cid:x' 1x)}</style>")).remote_images);
}

TEST_F(Display, TextThatImitatesAnAttributeCannotCutATagAway) {
  const std::string html = R"(a src="http://x.example/<style>"<img src=x onerror=a()></style>)";
  EXPECT_EQ(show(part("text/html", html)).html, html);
}

TEST_F(Display, FetchesEachRemoteImageOnceAndTrustsOnlyItsBytes) {
  web.on("/logo?a&b", {.status = 200, .headers = {{"Content-Type", "image/png"}}, .body = gif});
  serve("/page", "<html>Not found</html>");
  web.on("/gone", {.status = 404, .body = gif});
  const std::string html =
      img("//cdn.example/logo?a&amp;b") + img("https://cdn.example/page") + img("https://cdn.example/gone");
  for (int time = 0; time < 2; ++time) EXPECT_EQ(with_images(html), img(gif_url) + absent + absent);
  EXPECT_THAT(web.requests(), SizeIs(3));
  EXPECT_THAT(web.requests()[0].header("User-Agent").value(), StartsWith("Mozilla/5.0"));
}

TEST_F(Display, NeverFetchesATrackingPixel) {
  serve("/", gif);
  with_images(img("https://t.example/O.gif?u=1") + "<img height=2px src=https://t.example/a width=1>" +
              img("https://t.example/b") + "<img src=https://t.example/b style='DISPLAY: none'>" +
              "<img src=https://t.example/rule width=1 height=20>");
  EXPECT_THAT(mapped(web.requests(), &PeerRequest::target), ElementsAre("/t.example/rule"));
}

TEST_F(Display, TakesAPixelSizedOrHiddenByItsStyleForATracker) {
  serve("/", gif);
  const std::string_view styles[] = {
      "width:1px;height:1px",
      "WIDTH: 0 !important; height: 0",
      "width:0.5px;height:2",
      "height:1px",  // with width=1
      "display : none",
      "visibility:hidden",
      // Not trackers: the size that holds is the last, and an emoji is drawn as wide as a letter.
      "width:1px;height:1px;width:80px",
      "width:1em;height:1em",
      "max-width:1px;max-height:1px;width:3px;height:3px",
  };
  std::string html;
  for (std::size_t index = 0; index < std::size(styles); ++index) {
    html += fmt::format(R"(<img src="https://t.example/{}" style="{}"{}>)", index, styles[index],
                        index == 3 ? " width=1" : "");
  }
  with_images(html);
  EXPECT_THAT(mapped(web.requests(), &PeerRequest::target),
              UnorderedElementsAre("/t.example/6", "/t.example/7", "/t.example/8"));
}

TEST_F(Display, NeverContactsThisComputerEvenThroughARedirect) {
  serve("/secret", gif);
  const uint16_t port = Url::parse(web.url())->port;
  int serial = 0;
  for (const char* host : {"127.0.0.1", "LOCALHOST", "a.localhost", "2130706433", "0x7f.1", "0.0.0.0",
                           "[::ffff:127.0.0.1]", "localhost."}) {
    const std::string target = fmt::format("http://{}:{}/secret", host, port);
    const std::string hop = fmt::format("/hop{}", ++serial);
    redirect(hop, target);
    EXPECT_EQ(with_images(img(target) + img("https://cdn.example" + hop)), absent + absent) << host;
  }
  EXPECT_THAT(web.requests("/secret"), IsEmpty());
}

TEST_F(Display, BoundsRedirectsSizesCountsAndTime) {
  for (int hop = 1; hop <= 5; ++hop) redirect(fmt::format("/hop{}", hop), fmt::format("/hop{}", hop - 1));
  serve("/hop0", gif);
  EXPECT_EQ(with_images(img("https://a.example/hop4") + img("https://a.example/hop5")),
            img(gif_url) + absent);

  const std::string largest = gif + std::string((5 << 20) - gif.size(), 'x');
  serve("/largest", largest);
  serve("/too-large", largest + "x");
  EXPECT_EQ(with_images(img("https://a.example/too-large")), absent);
  EXPECT_EQ(
      count_of("#absent", with_images(text::join(std::vector(3, img("https://a.example/largest")), ""))), 1u);

  serve("/many", gif);
  std::string many;
  for (int index = 0; index < 100; ++index) many += img(fmt::format("https://a.example/many{}", index));
  EXPECT_EQ(count_of(absent, with_images(many)), 20u);

  web.hang_on("/silent");
  auto pending = std::async(std::launch::async, [&] { return with_images(img("https://a.example/silent")); });
  clock.run_out(10s);
  EXPECT_EQ(pending.get(), absent);
}

TEST(PrivateAddresses, AreToldFromPublicOnes) {
  for (const char* address :
       {"10.1.2.3", "100.127.0.1", "169.254.169.254", "172.31.0.1", "192.168.1.10", "255.255.255.255",
        "::", "::1", "::ffff:10.0.0.1", "fd00::1", "febf::1", "ff02::1", "fe80::1%eth0", "::1%1"}) {
    EXPECT_TRUE(images::is_private_ip(address)) << address;
  }
  for (const char* address :
       {"8.8.8.8", "100.128.0.1", "172.32.0.1", "198.18.0.1", "::ffff:8.8.8.8", "2001:db8::1"}) {
    EXPECT_FALSE(images::is_private_ip(address)) << address;
  }
}

TEST(ImageTypes, AreRecognisedFromTheFirstBytes) {
  const std::pair<std::string, std::string> cases[] = {{"\x89PNG\r\n\x1A\n", "image/png"},
                                                       {"\xFF\xD8\xFF", "image/jpeg"},
                                                       {"RIFF....WEBP", "image/webp"},
                                                       {"....ftypavis", "image/avif"},
                                                       {"\uFEFF\n <SVG>", "image/svg+xml"},
                                                       {"<?xml?><svg>", "image/svg+xml"},
                                                       {"<?xml?><html>", "none"},
                                                       {"RIFF", "none"},
                                                       {"", "none"}};
  for (const auto& [bytes, type] : cases) EXPECT_EQ(images::sniff_image_type(bytes).value_or("none"), type);
}

TEST(ImageCache, IsEmptiedByTheInsertThatWouldOverfillIt) {
  ImageCache cache;
  const auto image = std::make_shared<const std::string>(30 << 20, 'x');
  cache.insert("a", image);
  cache.insert("b", image);
  EXPECT_TRUE(cache.find("a"));
  cache.insert("c", image);
  EXPECT_FALSE(cache.find("b"));
  EXPECT_EQ(cache.find("c"), image);
}

}  // namespace
}  // namespace plivet::test
