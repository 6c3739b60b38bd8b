/*
 * Checks the two wrappers that let a model record travel as an abstract body: one encodes the
 * record it holds to JSON or XML, the other decodes into a record owned by the caller. Encoded
 * results are compared with the plain EncodeJSON and EncodeXML functions, so both routes must give
 * the same text.
 */
#include <clarid/model/adapters.hpp>

#include <gtest/gtest.h>

#include <clarid/model/model.hpp>

namespace clarid::model {
namespace {

TEST(MakeEncodable, EncodesTheRecordItHolds) {
  auto message = std::make_shared<Message>();
  message->Message = "hi";
  const auto body = MakeEncodable(message);
  EXPECT_EQ(body->TypeName(), "model::Message");
  EXPECT_EQ(body->EncodeJSON().value(), EncodeJSON(*message).value());
  EXPECT_EQ(body->EncodeXML().value(), EncodeXML(*message).value());

  const auto constant = MakeEncodable(std::shared_ptr<const UserExternalPass>(
      std::make_shared<UserExternalPass>(UserExternalPass{"pw"})));
  EXPECT_EQ(constant->EncodeJSON().value(), R"({"pass":"pw"})");
  // An empty pointer is a valid body and encodes as null rather than being dereferenced.
  EXPECT_EQ(MakeEncodable(std::shared_ptr<Client>())->EncodeJSON().value(), "null");

  auto tooLate = std::make_shared<Message>();
  tooLate->Date = DateTime::FromCivil(10000, 1, 1, 0, 0, 0);
  EXPECT_FALSE(MakeEncodable(tooLate)->EncodeJSON());
}

TEST(MakeDecodable, FillsTheTarget) {
  RefList<Application> applications;
  // The payload writes through to applications, which must therefore outlive it.
  const auto payload = MakeDecodable(applications);
  EXPECT_EQ(payload->TypeName(), "model::RefList<model::Application>");
  StringSource json(R"([{"id":1},null])");
  ASSERT_TRUE(payload->DecodeJSON(json));
  ASSERT_EQ(applications->size(), 2u);
  EXPECT_EQ((*applications)[0]->ID, 1u);

  Error error;
  StringSource xml("<Error><ErrorCode>404</ErrorCode></Error>");
  ASSERT_TRUE(MakeDecodable(error)->DecodeXML(xml));
  EXPECT_EQ(error.ErrorCode, 404);

  StringSource empty("");
  EXPECT_TRUE(MakeDecodable(error)->DecodeJSON(empty).error().Is(ErrEOF()));
}

}  // namespace
}  // namespace clarid::model
