#include "base/json.hpp"

#include "base/json_value.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

PLIVET_ENUM(Colour, red, dark_green, blue)

struct Sample {
  std::string name;
  uint16_t port = 993;
  std::optional<Colour> colour;
  std::optional<std::string> note;
  float weight = 0;
};
PLIVET_RECORD(Sample, name, (port, defaulted), colour, (note, omit_absent), (weight, defaulted, key("kg")))

struct Counted {
  Sample sample;
  int count = 0;
};
PLIVET_RECORD(Counted, (sample, flatten), count)

TEST(Json, WritesKeysInOrderWithShortestFloats) {
  EXPECT_EQ(json::write(Sample{.name = "é\"\n\x01\xFF", .weight = 0.85F}),
            R"({"name":"é\"\n\u0001�","port":993,"colour":null,"kg":0.85})");
  EXPECT_EQ(json::write(Counted{{.colour = Colour::dark_green, .note = "n", .weight = 1}, -2}),
            R"({"name":"","port":993,"colour":"dark_green","note":"n","kg":1.0,"count":-2})");
}

TEST(Json, EscapesAtEveryPositionOfALongText) {
  for (std::size_t position = 0; position < 24; ++position) {
    for (char special : {'"', '\\', '\x1F'}) {
      std::string text = std::string(24, 'a').replace(position, 1, 1, special) + "é";
      EXPECT_EQ(json::read<std::string>(json::write(text)), text);
    }
  }
}

TEST(Json, WritesAsciiOnlyWhereverTheCharacterStands) {
  EXPECT_EQ(json::ascii_only(R"(["plain ASCII, kept as it is"])"), R"(["plain ASCII, kept as it is"])");
  for (std::size_t position = 0; position < 20; ++position) {
    const std::string before(position, 'a');
    EXPECT_EQ(json::ascii_only(before + "é€𝄞" + before), before + R"(\u00e9\u20ac\ud834\udd1e)" + before);
  }
  using Texts = std::map<std::string, std::string>;
  const std::string text = R"({"k":"Noël à 𝄞, \"ü\""})";
  EXPECT_EQ(json::read<Texts>(json::ascii_only(text)), json::read<Texts>(text));
}

TEST(Json, ReadsDefaultsUnknownKeysAndTheArrayForm) {
  EXPECT_EQ(json::write(json::read<Sample>(R"( {"extra":[1],"name":"a"} )")),
            json::write(Sample{.name = "a"}));
  EXPECT_EQ(json::read<Sample>(R"(["a",1,{"blue":null}])").colour, Colour::blue);
}

TEST(Json, SaysWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "missing field `name`"},
      {R"({"name":"a","name":"b"})", "duplicate field `name`"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"({"name":"a","port":12.0})", "invalid type: floating point `12.0`, expected u16"},
      {R"({"name":"a","port":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"name":"a","port":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"name":"a","colour":"Red"})",
       "unknown variant `Red`, expected one of `red`, `dark_green`, `blue`"},
      {R"(["a"])", "invalid length 2, expected struct Sample with 5 elements"},
      {R"(["a",1,null,null,1,1])", "invalid length 6, expected fewer elements in array"},
      {R"("a")", R"(invalid type: string "a", expected struct Sample)"},
  };
  for (const auto& one : cases) EXPECT_EQ(failure_of([&] { json::read<Sample>(one.first); }), one.second);
}

TEST(Json, RefusesBrokenAndBottomlessText) {
  for (const std::string& text : {std::string(), std::string("{} x"), std::string("\"\xFF\""),
                                  std::string(500, '[') + std::string(500, ']')}) {
    EXPECT_FALSE(json::try_read<json::Value>(text));
  }
}

TEST(Json, AWholeNumberBeyond64BitsSpoilsOnlyAFieldThatReadsIt) {
  const std::string unread =
      R"({"name":"a","id":123456789012345678901234567890,"b":[-9223372036854775809],"c":"18446744073709551616"})";
  std::string with_room = unread;
  with_room.reserve(unread.size() + json::reading_room);
  for (const std::string& text : {unread, with_room}) EXPECT_EQ(json::read<Sample>(text).name, "a");

  EXPECT_EQ(json::write(json::read<json::Value>(R"([18446744073709551616,-18446744073709551616e0,1])")),
            "[1.8446744073709552e+19,-1.8446744073709552e+19,1]");
  EXPECT_EQ(failure_of([] { json::read<Sample>(R"({"name":"a","port":18446744073709551616})"); }),
            "invalid type: floating point `1.8446744073709552e+19`, expected u16");
  EXPECT_EQ(failure_of([] { json::read<Sample>(R"({"name":"a","port":1e400})"); }),
            "Problem while parsing a number");
}

TEST(Json, GivesEveryNumberBackAsItWasWrittenWhenAsked) {
  const json::Value value =
      json::try_read_exact(
          R"({"b":[18446744073709551616,-0,1.50,{"c":-1E2}],"a":"1e5 \" 7","e":{},"f":[],"g":[1e400,-1E+400]})")
          .value();
  EXPECT_EQ(
      json::write(value),
      R"({"a":"1e5 \" 7","b":[18446744073709551616,-0,1.50,{"c":-1E2}],"e":{},"f":[],"g":[1e400,-1E+400]})");
  EXPECT_EQ(json::pretty(value), R"({
  "a": "1e5 \" 7",
  "b": [
    18446744073709551616,
    -0,
    1.50,
    {
      "c": -1E2
    }
  ],
  "e": {},
  "f": [],
  "g": [
    1e400,
    -1E+400
  ]
})");

  // Half of a character stays as it was written, where the rest of the text is read.
  const std::string halves =
      R"(["\ud83d",{"a":"x\uDE00\u00e9"},"\ud83d\ude00","\\ud83d","\u00e9\ud83d\u00e9"])";
  const json::Value read = json::try_read_exact(halves).value();
  EXPECT_EQ(json::write(read), R"(["\ud83d",{"a":"x\uDE00\u00e9"},"😀","\\ud83d","\u00e9\ud83d\u00e9"])");
  EXPECT_EQ(json::text_at(read, "/3"), "\\ud83d");
  EXPECT_TRUE(json::holds_half_character(read));
  EXPECT_FALSE(json::holds_half_character(value));

  for (const std::string& text :
       {std::string("{} // x"), std::string("\xEF\xBB\xBF{}"), std::string("{} {}"),
        std::string(R"({"\ud83d":1})"), std::string(500, '[') + std::string(500, ']'),
        std::string("[1.e400]"), std::string("[01e400]")}) {
    EXPECT_FALSE(json::try_read_exact(text)) << text;
  }
  // The library would stop at the NUL byte and drop what follows it, and pass over a byte-order mark.
  for (const std::string& text : {std::string("{}\0{\"a\":1}", 10), std::string("[1e400]\0x", 9),
                                  std::string("\xEF\xBB\xBF{}"), std::string("\xEF\xBB\xBF[1e400]")}) {
    EXPECT_FALSE(json::try_read_exact(text)) << text;
    EXPECT_FALSE(json::try_read_wide(text)) << text;
  }
}

TEST(Json, TellsAMemberNamedTwice) {
  for (const char* text :
       {R"({"a":1,"a":1})", R"([{"b":{"a":1,"c":{"a":2},"a":3}}])", R"({"a":[1e400],"a":0})"})
    EXPECT_TRUE(json::names_a_member_twice(text)) << text;
  for (const char* text : {R"({"a":{"a":1},"b":[{"a":1},{"a":2}]})", R"({"a":1,"A":1})", "[]"})
    EXPECT_FALSE(json::names_a_member_twice(text)) << text;
}

TEST(Json, FollowsAPointerOrAnswersNull) {
  auto value = json::read<json::Value>(R"({"a":[{"b":"c"}],"f":0.30000000000000004})");
  EXPECT_EQ(json::text_at(value, "/a/0/b"), "c");
  EXPECT_EQ(json::write(json::at(value, "/f")), "0.30000000000000004");
  for (const char* pointer : {"/a/1", "/a/x", "/a/0/b/c", "/z"})
    EXPECT_TRUE(json::at(value, pointer).is_null());
}

}  // namespace
}  // namespace plivet::test
