#include "mail/parse/attachments.hpp"

#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "mail/content/content.hpp"
#include "mail/parse/raw.hpp"
#include "support/expect.hpp"
#include "support/mime_parts.hpp"

namespace plivet::test {
namespace {

using namespace std::string_literals;

std::vector<Attachment> attached(const std::string& second_part, std::string_view subtype = "mixed") {
  const std::string raw = multipart(subtype, {part("text/html", "<img src='CID:LOGO.1'>"), second_part});
  std::vector<Attachment> attachments = parse::list_attachments(raw);
  EXPECT_EQ(parse::has_attachments(*parse::read_message(raw)), !attachments.empty());
  return attachments;
}

std::string binary_part(const std::string& type_and_headers, std::string_view bytes) {
  return part(type_and_headers + "\r\nContent-Transfer-Encoding: base64", base64_encode(bytes));
}

TEST(Attachments, GetASafeNameATypeAndTheirBytes) {
  const std::string inner = "Subject: Devis\r\n\r\nBonjour\r\n";
  const struct {
    std::string part, name, mime, data;
  } cases[] = {
      {binary_part("Application/PDF; name=Facture.pdf", "%\0\xFF"s), "Facture.pdf", "application/pdf",
       "%\0\xFF"s},
      {part("a/b; name=no\r\nContent-Disposition: inline; filename*=utf-8''..%5C..%5C%C3%A9vil%3F%07.pdf",
            "x"),
       "évil_.pdf", "a/b", "x"},
      {part("a/b; name*=utf-8''facture%E2%80%AEfdp.exe", "x"), "facture_fdp.exe", "a/b", "x"},
      {part("image/jpeg; name=\"  \"", "x"), "piece-jointe.jpg", "image/jpeg", "x"},
      {part("a/b; name=devis.pdf\r\nContent-Disposition: attachment; filename=\" \"", "x"), "devis.pdf",
       "a/b", "x"},
      {part("application", "x"), "piece-jointe", "application/octet-stream", "x"},
      {"Content-Disposition: attachment\r\n\r\ncaf\xE9", "piece-jointe.txt", "text/plain", "caf\xE9"},
      {part("message/rfc822", inner), "Devis.eml", "message/rfc822", inner},
      {part("a/b; name=\"=?utf-8?B?RmFjdHVyZQ==?= =?utf-8?B?LnBkZg==?=\"", "x"), "Facture.pdf", "a/b", "x"},
      {part("a/b\r\nContent-Disposition: attachment;\r\n filename=\"=?utf-8?B?w6l0w6k=?=\r\n "
            "=?utf-8?b?LnBkZg?=\"",
            "x"),
       "été.pdf", "a/b", "x"},
  };
  for (const auto& one : cases) {
    const std::vector<Attachment> found = attached(one.part);
    ASSERT_THAT(found, SizeIs(1)) << one.name;
    EXPECT_EQ(std::tie(found[0].name, found[0].mime, found[0].data), std::tie(one.name, one.mime, one.data));
  }
}

TEST(Attachments, LeaveOutSignaturesAndWhatTheBodyShows) {
  const std::string logo = "image/png\r\nContent-ID: <logo.1>";
  const std::string marked = "\r\nContent-Disposition: attachment";
  const std::string huge(content::max_inline_image_bytes + 1, 'x');
  EXPECT_THAT(attached(part("application/pgp-signature", "x")), IsEmpty());
  EXPECT_THAT(attached(part(logo, "x")), IsEmpty());
  EXPECT_THAT(attached(part(logo + marked, "x"), "related"), IsEmpty());
  EXPECT_THAT(attached(part("image/png\r\nContent-ID: <other>", "x"), "related"), IsEmpty());

  EXPECT_THAT(attached(part(logo + marked, "x")), SizeIs(1));
  EXPECT_THAT(attached(part("image/png\r\nContent-ID: <logo>", "x")), SizeIs(1));
  EXPECT_THAT(attached(part(logo, huge)), SizeIs(1));
  EXPECT_THAT(attached(part(logo, huge), "related"), SizeIs(1));
  // A plain text shows no picture, even when its words read like a tag.
  const std::string quoted_tag =
      multipart("mixed", {part("text/plain", "<img src='cid:logo.1'>"), part(logo, "x")});
  EXPECT_THAT(parse::list_attachments(quoted_tag), SizeIs(1));
}

std::string le32(std::size_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string attribute(uint32_t id, const std::string& data) {
  return "\x02" + le32(id) + le32(data.size()) + data + "ck";
}

TEST(Attachments, ComeOutOfAWinmailDat) {
  const std::string start = "\x78\x9F\x3E\x22ky";
  const std::string named_long = le32(0x8001'0003) + std::string(16, 'g') + le32(0) + le32(1) + le32(42);
  const std::string long_name = le32(0x3707'001F) + le32(1) + le32(14) + "\xE9\0.\0d\0o\0c\0x\0\0\0pp"s;
  const std::string stream =
      start + attribute(0x69002, "") + attribute(0x18010, "SHORT~1.DOC\0"s) + attribute(0x6800F, "first") +
      attribute(0x69005, le32(2) + named_long + long_name) + attribute(0x69002, "") +
      attribute(0x18010, "..\\../x?.bin\0"s) + attribute(0x6800F, "second") + attribute(0x69002, "");
  auto unwrapped = [](std::string_view bytes) {
    return attached(binary_part("a/b; name=WINMAIL.DAT", bytes));
  };

  const std::vector<Attachment> files = unwrapped(stream);
  EXPECT_THAT(mapped(files, &Attachment::name), ElementsAre("é.docx", "x_.bin"));
  EXPECT_THAT(mapped(files, &Attachment::data), ElementsAre("first", "second"));
  EXPECT_THAT(mapped(files, &Attachment::mime),
              ElementsAre(HasSubstr("wordprocessingml"), "application/octet-stream"));
  EXPECT_THAT(unwrapped(start), IsEmpty());
  EXPECT_THAT(mapped(unwrapped(stream.substr(0, stream.size() - 1)), &Attachment::name),
              ElementsAre("WINMAIL.DAT"));
}

TEST(Attachments, ThatWouldRunAreRecognised) {
  for (const char* name : {"setup.EXE", "facture.pdf.exe", "a.exe . .", "script. js"}) {
    EXPECT_TRUE(content::is_dangerous_attachment(name)) << name;
  }
  for (const char* name : {"exe", "archive.tar.gz", "", "..."}) {
    EXPECT_FALSE(content::is_dangerous_attachment(name)) << name;
  }
}

}  // namespace
}  // namespace plivet::test
