#include "mail/signature/inline_images.hpp"

#include <fmt/core.h>

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(InlineDataImages, TakesEachPictureOutOnce) {
  auto [html, images] = signature::inline_data_images(
      "<img src=\"data:image/png;base64,UE5H\"><IMG SRC=\"DATA: Image/JPEG ;x; BASE64,Sl\n BH\">"
      "<img src=\"data:image/png;base64,UE5H\"><img src=\"data:image/gif;base64,R0lG");
  ASSERT_THAT(images, SizeIs(2));
  EXPECT_THAT(images[0].content_id, testing::MatchesRegex(R"(signature1\.png\.[0-9a-f]{12}@plivet)"));
  EXPECT_THAT(images[1].content_id, StartsWith("signature2.jpg."));
  EXPECT_EQ(images[1].media_type, "image/jpeg");
  EXPECT_EQ(images[1].bytes, "JPG");
  EXPECT_EQ(
      html,
      fmt::format(
          R"(<img src="cid:{0}"><IMG SRC="cid:{1}"><img src="cid:{0}"><img src="data:image/gif;base64,R0lG)",
          images[0].content_id, images[1].content_id));
}

TEST(InlineDataImages, LeavesWhatIsNoUsablePicture) {
  for (const char* url : {"Data:image/png;base64,UE5H", "data:text/plain;base64,UE5H", "data:image/png,UE5H",
                          "data:image/png;base64,UE4", "data:image/png;base64,", "data:"}) {
    const std::string html = fmt::format(R"(<img src="{}">)", url);
    EXPECT_EQ(signature::inline_data_images(html).html, html);
  }
  // Only the address of a picture is one: words, other attributes and other elements keep theirs.
  constexpr std::string_view picture = R"(src="data:image/png;base64,UE5H")";
  for (const std::string& html :
       {fmt::format("<p>Écrivez {} ici</p>", picture), fmt::format("<p title='{}'>x</p>", picture),
        fmt::format("<img data-{}>", picture), fmt::format("<style>/* {} */</style>", picture),
        fmt::format("<video {}></video>", picture)}) {
    const signature::InlinedHtml inlined = signature::inline_data_images(html);
    EXPECT_EQ(inlined.html, html);
    EXPECT_THAT(inlined.images, IsEmpty()) << html;
  }
}

}  // namespace
}  // namespace plivet::test
