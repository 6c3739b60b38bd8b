// The elements of an array member cut from JSON text as written.
#include <gtest/gtest.h>

#include <clarid/model/json_codec.hpp>

namespace clarid::model {
namespace {

// Each row runs through ArrayElementsAsSent with the name "messages". A row that should succeed
// compares the list of element texts, and a row that should fail compares the error's text.
TEST(ArrayElementsAsSent, CutsEachElementAsWritten) {
  using Elements = std::vector<std::string>;
  struct Case {
    std::string name;
    std::string document;
    Result<Elements> elements;
  };
  // In the first row the lone "[" under "a" and the `}\"]` inside a string must not count as
  // structure, so six elements come out, each without the blanks around its comma. In the
  // line-break row the CR and LF inside the object go, but the space before "id" stays.
  const std::vector<Case> cases{
      {"strings with brackets, escapes and nesting",
       R"({"a":"[","messages":[{"m":"}\"]","x":[{}]} , 3 ,"s",true,null,[1,[2]]],"b":{}})",
       Elements{R"({"m":"}\"]","x":[{}]})", "3", R"("s")", "true", "null", "[1,[2]]"}},
      {"line breaks between tokens go", "{\"messages\":[{\r\n \"id\":1,\n\"e\":{}\n}\n]}",
       Elements{"{ \"id\":1,\"e\":{}}"}},
      {"the last key that matches wins, as in decoding", R"({"messages":[2],"MESSAGES":[1]})",
       Elements{"1"}},
      {"another case", R"({"MESSAGES":[1]})", Elements{"1"}},
      {"an escaped key", R"({"\u006dessages":[1]})", Elements{"1"}},
      {"no value at all", " ", Elements{}},
      {"null", "null", Elements{}},
      {"empty array", R"({"messages":[ ]})", Elements{}},
      {"null member", R"({"messages":null})", Elements{}},
      {"no member", R"({"paging":{"messages":[1]}})", Elements{}},
      {"what follows the first value is not read", R"({"messages":[1]} [oops)", Elements{"1"}},
      {"not an object", R"([{"messages":[1]}])",
       Fail("json: the answer is no object of the expected form")},
      {"cut short", R"({"messages":[{"id":1)",
       Fail("json: the answer is no object of the expected form")},
  };
  for (const Case& c : cases) {
    const auto elements = ArrayElementsAsSent(c.document, "messages");
    // This ends the whole test at the first row whose outcome differs, so below it either both
    // sides hold elements or both hold an error.
    ASSERT_EQ(elements.has_value(), c.elements.has_value()) << c.name;
    if (elements) {
      EXPECT_EQ(*elements, *c.elements) << c.name;
    } else {
      EXPECT_EQ(elements.error().Error(), c.elements.error().Error()) << c.name;
    }
  }
}

}  // namespace
}  // namespace clarid::model
