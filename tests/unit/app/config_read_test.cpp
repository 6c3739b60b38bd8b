#include <gtest/gtest.h>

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
      {"text after the first value", R"({"url":"U"} {"url": trailing nonsense)", "", "U", ""},
      {"empty file", "", "", "", "Error while decoding EOF"},
      {"white space only", " \n\t ", "", "", "Error while decoding EOF"},
      {"cut short", R"({"token": "a)", "", "",
       "Error while decoding json: invalid input at offset 12: unexpected end of input"},
      {"broken", R"({"token" 1})", "", "",
       "Error while decoding json: invalid input at offset 9: syntax error"},
      {"number where a string belongs", R"({"token": 12})", "", "",
       "Error while decoding json: cannot decode number 12 into field Config.token of type string"},
      {"object where a string belongs", R"({"URL": {}})", "", "",
       "Error while decoding json: cannot decode object into field Config.url of type string"},
      {"top-level array", R"([{"token":"T"}])", "", "",
       "Error while decoding json: cannot decode array into value of type model::Config"},
      {"top-level string", R"("T")", "", "",
       "Error while decoding json: cannot decode string into value of type model::Config"},
      {"broken text wins over a wrong type", R"({"token": 1, )", "", "",
       "Error while decoding json: invalid input at offset 13: unexpected end of input"},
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

}  // namespace
}  // namespace clarid::config
