// Every record, filled in every field, survives its JSON and its XML form.
#include <gtest/gtest.h>

#include <clarid/model/model.hpp>

namespace clarid::model {
namespace {

// The text holds characters that JSON or XML must escape or may alter: angle brackets, an
// ampersand, quotes, a newline, U+2028 and a non-ASCII letter. Only the ID varies, so two calls
// with the same ID give equal records.
Message SampleMessage(std::uint64_t id) {
  Message message;
  message.ID = id;
  message.ApplicationID = 2;
  message.Message = "Backup done <100%> & \"ok\"\n\u2028 é";
  message.Title = "Backup";
  message.Priority = -7;
  message.Date = DateTime::FromCivil(2018, 1, 2, 3, 4, 5, 123456789, -19800);
  message.Extras = JSONObject::Parse(R"({"a":[1,{"b":"<c>"}],"d":null})").value();
  return message;
}

// Declared without a body, so a type added to Records needs its own specialisation before the
// tests build.
template <class T>
T Sample();

template <>
Message Sample() {
  return SampleMessage(1);
}
template <>
Application Sample() {
  // The values follow the order of the members. UserID stays 0 and Messages empty here;
  // XMLKeepsFieldsThatJSONLeavesOut fills them.
  return {3, "AbC.d", 0, "backup", "nightly", "image/abc.png", {}};
}
template <>
Client Sample() {
  return {4, "CxY", 0, "phone"};
}
template <>
UserExternal Sample() {
  return {5, "jo", true};
}
template <>
UserExternalPass Sample() {
  return {"secret"};
}
template <>
UserExternalWithPass Sample() {
  UserExternalWithPass user;
  user.ID = 6;
  user.Name = "admin";
  user.Admin = true;
  user.Pass = "pw";
  return user;
}
template <>
Paging Sample() {
  return {"http://h/message?since=9", 2, 9, 100};
}
template <>
PagedMessages Sample() {
  PagedMessages page;
  page.Paging = Sample<Paging>();
  // The IDs 8 and 9 differ, so a lost, doubled or swapped message changes the encoded text.
  page.Messages.emplace() = {std::make_shared<Message>(SampleMessage(8)),
                             std::make_shared<Message>(SampleMessage(9))};
  return page;
}
template <>
Error Sample() {
  return {"Bad Request", 400, "invalid"};
}
template <>
VersionInfo Sample() {
  return {"2.0.1", "e9b2d3f", "2018-02-27T19:36:10Z"};
}

template <class T>
class RoundTripTest : public ::testing::Test {};

using Records = ::testing::Types<Message, Application, Client, UserExternal, UserExternalPass,
                                 UserExternalWithPass, Paging, PagedMessages, Error, VersionInfo>;
TYPED_TEST_SUITE(RoundTripTest, Records);

// Comparing texts needs no equality on the records, but a field that encoding drops would go
// unseen. The last check at least shows that the sample does not encode like an empty record.
TYPED_TEST(RoundTripTest, JSON) {
  const TypeParam original = Sample<TypeParam>();
  const std::string json = EncodeJSON(original).value();
  TypeParam decoded;
  ASSERT_TRUE(DecodeJSON(json, decoded)) << json;
  EXPECT_EQ(EncodeJSON(decoded).value(), json);
  EXPECT_NE(EncodeJSON(TypeParam{}).value(), json);
}

TYPED_TEST(RoundTripTest, XML) {
  const TypeParam original = Sample<TypeParam>();
  const std::string xml = EncodeXML(original).value();
  TypeParam decoded;
  ASSERT_TRUE(DecodeXML(xml, decoded)) << xml;
  EXPECT_EQ(EncodeXML(decoded).value(), xml);
  EXPECT_NE(EncodeXML(TypeParam{}).value(), xml);
}

// Comparing Date itself and the printed record covers what equal JSON texts alone would not prove.
TEST(RoundTrip, DateTimeKeepsInstantOffsetAndFraction) {
  Message decoded;
  ASSERT_TRUE(DecodeJSON(EncodeJSON(Sample<Message>()).value(), decoded));
  EXPECT_EQ(decoded.Date, Sample<Message>().Date);
  EXPECT_EQ(Printed(decoded), Printed(Sample<Message>()));
}

TEST(RoundTrip, XMLKeepsFieldsThatJSONLeavesOut) {
  Application application = Sample<Application>();
  application.UserID = 12;
  application.Messages = {SampleMessage(1), SampleMessage(2)};
  Application decoded;
  // The comparison is made on the printed records, so UserID 12 and both messages must come back
  // from the XML.
  ASSERT_TRUE(DecodeXML(EncodeXML(application).value(), decoded));
  EXPECT_EQ(Printed(decoded), Printed(application));
}

}  // namespace
}  // namespace clarid::model
