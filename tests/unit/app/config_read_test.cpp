#include <gtest/gtest.h>

#include "config/file_form.hpp"
#include "config/readwrite.hpp"
#include "config_files.hpp"

namespace clarid::config {
namespace {

using testing::TempFolder;
using testing::WorkingFolder;
using testing::WriteFile;

struct ReadCase {
  std::string name;
  std::string file;
  std::string token;
  std::string url;
  std::string error;  // empty for a successful read
};

TEST(ReadConfigTest, DecodesTheFirstValueOfTheFile) {
  const ReadCase cases[] = {
      {"both members", R"({"token": "Tk", "url": "http://h"})", "Tk", "http://h", ""},
      {"keys in upper case, others ignored", R"({"TOKEN":"T","Url":"U","extra":[1,{"a":2}]})", "T",
       "U", ""},
      {"kelvin sign folds to k",
       "{\"to\xE2\x84\xAA"
       "en\":\"T\"}",
       "T", "", ""},
      {"members of nested objects are not ours", R"({"x":{"token":"no"},"url":"U"})", "", "U", ""},
      {"only url", R"({"url":"U"})", "", "U", ""},
      {"null member", R"({"token":null,"url":"U"})", "", "U", ""},
      {"top-level null", "null", "", "", ""},
      {"escapes", R"({"url":"a\u0026b\n\"\\\u00e9"})", "", "a&b\n\"\\\xC3\xA9", ""},
      {"invalid UTF-8 becomes U+FFFD",
       "{\"token\":\"a\xFF"
       "b\"}",
       "a\xEF\xBF\xBD"
       "b",
       "", ""},
      {"text after the first value", R"({"url":"U"} {"url": trailing nonsense)", "", "U", ""},
      {"empty file", "", "", "", "Error while decoding EOF"},
      {"white space only", " \n\t ", "", "", "Error while decoding EOF"},
      {"cut short", R"({"token": "a)", "", "", "Error while decoding unexpected EOF"},
      {"broken", R"({"token" 1})", "", "", "Error while decoding syntax error at offset 9"},
      {"number where a string belongs", R"({"token": 12})", "", "",
       R"(Error while decoding "token" holds a number, not a string)"},
      {"object where a string belongs", R"({"URL": {}})", "", "",
       R"(Error while decoding "URL" holds an object, not a string)"},
      {"top-level array", R"([{"token":"T"}])", "", "",
       "Error while decoding the file holds an array, not an object"},
      {"top-level string", R"("T")", "", "",
       "Error while decoding the file holds a string, not an object"},
      {"broken text wins over a wrong type", R"({"token": 1, )", "", "",
       "Error while decoding unexpected EOF"},
  };
  for (const ReadCase& c : cases) {
    TempFolder folder;
    const std::string path = folder / "cli.json";
    WriteFile(path, c.file);
    Result<Config> read = ReadConfig({folder / "missing.json", path});
    if (!c.error.empty()) {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().Error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(read) << c.name << ": " << read.error().Error();
    EXPECT_EQ(read->Token, c.token) << c.name;
    EXPECT_EQ(read->URL, c.url) << c.name;
    EXPECT_EQ(read->FromLocation, path) << c.name;
  }
}

TEST(ReadConfigTest, WorkingFolderFileIsUsedAndNamedAsListed) {
  TempFolder folder;
  WriteFile(folder / "work/cli.json", R"({"token":"work"})");
  WriteFile(folder / "home/.clarid/cli.json", R"({"token":"home"})");
  WorkingFolder inside(folder / "work");
  Result<Config> read = ReadConfig({"./cli.json", folder / "home/.clarid/cli.json"});
  ASSERT_TRUE(read) << read.error().Error();
  EXPECT_EQ(read->Token, "work");
  EXPECT_EQ(read->FromLocation, "./cli.json");
}

TEST(ReadConfigTest, FolderNamedLikeTheFileFailsToDecode) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "cli.json");
  WorkingFolder inside(folder.path());
  Result<Config> read = ReadConfig({"./cli.json"});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Error(), "Error while decoding read ./cli.json: is a directory");
}

TEST(ReadConfigTest, NoLocationGivesTheSentinelItself) {
  TempFolder folder;
  Result<Config> read = ReadConfig({folder / "cli.json"});
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().Is(ErrNoneSet()));
}

// Pieces as small as one byte split keys, strings and UTF-8 sequences; decoding stops at
// the end of the first value and asks for nothing after it.
TEST(DecodeFileFormTest, ReadsPieceByPieceAndStopsAfterTheFirstValue) {
  const std::string text = "{\"url\": \"h\xC3\xA9\", \"TOKEN\": \"t\"}";
  std::size_t at = 0;
  int asked_after_end = 0;
  Config record;
  Status decoded = DecodeFileForm(
      [&]() -> Result<std::string_view> {
        if (at == text.size()) {
          ++asked_after_end;
          return Fail("read past the value");
        }
        return std::string_view(text).substr(at++, 1);
      },
      record);
  ASSERT_TRUE(decoded) << decoded.error().Error();
  EXPECT_EQ(record.URL, "h\xC3\xA9");
  EXPECT_EQ(record.Token, "t");
  EXPECT_EQ(asked_after_end, 0);
}

TEST(DecodeFileFormTest, ReadErrorIsPassedOnUnchanged) {
  const ErrorValue failure = MakeError("read cli.json: input/output error");
  bool first = true;
  Config record;
  Status decoded = DecodeFileForm(
      [&]() -> Result<std::string_view> {
        if (!first) return Fail(failure);
        first = false;
        return std::string_view("{\"token\"");
      },
      record);
  ASSERT_FALSE(decoded);
  EXPECT_TRUE(decoded.error().Is(failure));
}

}  // namespace
}  // namespace clarid::config
