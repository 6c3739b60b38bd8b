/*
 * Checks the XML form of the model records in both directions. The encoding tests compare whole
 * strings, including escapes and absent references; the decoding tests feed text or a PieceSource
 * to DecodeXML and look at the fields and at the kind of error. Three outcomes are told apart:
 * input without a document, broken syntax, and values that do not fit their field. PieceSource
 * controls how the bytes are split and how often they may be read.
 */
#include <gtest/gtest.h>

#include <clarid/model/model.hpp>
#include "piece_source.hpp"

namespace clarid::model {
namespace {

using testsupport::PieceSource;

// Holds only the fields, without the element around them, because that name changes: Message for a
// record on its own, Messages for an entry of a list field.
const std::string kEmptyMessageFields =
    "<ID>0</ID><ApplicationID>0</ApplicationID><Message></Message><Title></Title>"
    "<Priority>0</Priority><Date>0001-01-01T00:00:00Z</Date>";

TEST(XMLEncode, ElementsNamedAfterTheFields) {
  EXPECT_EQ(EncodeXML(Message{}).value(), "<Message>" + kEmptyMessageFields + "</Message>");
  UserExternalWithPass user;
  user.Name = "jo";
  EXPECT_EQ(EncodeXML(user).value(),
            "<UserExternalWithPass><ID>0</ID><Name>jo</Name><Admin>false</Admin><Pass></Pass>"
            "</UserExternalWithPass>");
  Application application;
  application.UserID = 3;
  application.Messages.resize(1);
  EXPECT_EQ(EncodeXML(application).value(),
            "<Application><ID>0</ID><Token></Token><UserID>3</UserID><Name></Name>"
            "<Description></Description><Image></Image><Messages>" +
                kEmptyMessageFields + "</Messages></Application>");
}

TEST(XMLEncode, TextIsEscaped) {
  VersionInfo version;
  // The length 13 counts every byte given. The bytes 01 and ff cannot stand in XML text and each
  // become U+FFFD, written ef bf bd, while c3 a9 is valid UTF-8 and passes unchanged.
  version.Version = std::string("<a&b>\"'\n\t\x01\xff\xc3\xa9", 13);
  EXPECT_EQ(EncodeXML(version).value(),
            "<VersionInfo><Version>&lt;a&amp;b&gt;&#34;&#39;&#xA;&#x9;\xef\xbf\xbd\xef\xbf\xbd"
            "\xc3\xa9</Version><Commit></Commit><BuildDate></BuildDate></VersionInfo>");
}

TEST(XMLEncode, ListsRepeatTheElementAndLeaveOutAbsentReferences) {
  PagedMessages page;
  page.Messages.emplace() = {std::make_shared<Message>(), nullptr};
  EXPECT_EQ(EncodeXML(page).value(),
            "<PagedMessages><Paging><Next></Next><Size>0</Size><Since>0</Since><Limit>0</Limit>"
            "</Paging><Messages>" +
                kEmptyMessageFields + "</Messages></PagedMessages>");
  RefList<Message> messages;
  // An absent list is no error: it succeeds with empty text.
  EXPECT_EQ(EncodeXML(messages).value(), "");
  // At the top, one Messages element wraps the Message entries; as a field, each entry is itself a
  // Messages element.
  messages.emplace() = {nullptr, std::make_shared<Message>()};
  EXPECT_EQ(EncodeXML(messages).value(),
            "<Messages><Message>" + kEmptyMessageFields + "</Message></Messages>");
}

TEST(XMLEncode, DateTimeOutOfRangeFails) {
  Message message;
  // Year -1 must make the encoder fail instead of writing a date that cannot be read back.
  message.Date = DateTime::FromCivil(-1, 1, 1, 0, 0, 0);
  EXPECT_FALSE(EncodeXML(message));
}

TEST(XMLDecode, FieldsByNameUnknownElementsSkipped) {
  Message message;
  // The ID 9 sits inside an unknown element and must not reach the record. The lower-case id still
  // matches its field, and the spaces around 5 are dropped.
  ASSERT_TRUE(
      DecodeXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Message a=\"1\">\n"
                "  <Unknown><ID>9</ID><x/></Unknown><id> 5 </id><Message>a &amp; b&#xA;</Message>"
                "<Priority>-3</Priority><Date>2018-01-02T03:04:05.5Z</Date></Message>",
                message));
  EXPECT_EQ(message.ID, 5u);
  EXPECT_EQ(message.Message, "a & b\n");
  EXPECT_EQ(message.Priority, -3);
  EXPECT_EQ(message.Date.Nanosecond(), 500000000);
}

TEST(XMLDecode, TypeErrorReportedAfterTheOtherFields) {
  Message message;
  // Both ID and Priority hold unfit values, but the error names the first one, and Title between
  // them is still filled.
  auto status =
      DecodeXML("<Message><ID>-1</ID><Title>t</Title><Priority>1.5</Priority></Message>", message);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(),
            "xml: cannot decode \"-1\" into field Message.ID of type uint64");
  EXPECT_EQ(message.Title, "t");

  UserExternal user;
  EXPECT_FALSE(DecodeXML("<UserExternal><Admin>yes</Admin></UserExternal>", user));
}

TEST(XMLDecode, BadDateTimeStopsAtOnce) {
  Message message;
  // Unlike an unfit number, a bad date ends the decoding, so the Title after it stays empty.
  auto status = DecodeXML("<Message><Date>soon</Date><Title>t</Title></Message>", message);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error().rfind("parsing time \"soon\"", 0), 0u);
  EXPECT_EQ(message.Title, "");
}

TEST(XMLDecode, EndOfInputSyntaxAndTrailingBytes) {
  Message message;
  EXPECT_TRUE(DecodeXML("", message).error().Is(ErrEOF()));
  EXPECT_TRUE(DecodeXML(" \n ", message).error().Is(ErrEOF()));
  // An element cut short, text without any element, and an end tag that does not match: each is a
  // syntax error, not an end of input.
  for (const char* bad : {"<Message><ID>1</ID>", "not xml", "<Message><ID>1</Title></Message>"}) {
    auto status = DecodeXML(bad, message);
    ASSERT_FALSE(status) << bad;
    EXPECT_FALSE(status.error().Is(ErrEOF()));
    EXPECT_EQ(status.error().Error().rfind("xml: ", 0), 0u) << status.error().Error();
  }
  // The whole body fits one piece and a second read would fail, so the decoder must stop after the
  // first closing tag and ignore the opening tag that follows.
  const std::string body = "<Message><ID>4</ID></Message><Message>";
  PieceSource pieces(body, body.size(), 1);
  ASSERT_TRUE(DecodeXML(pieces, message));
  EXPECT_EQ(message.ID, 4u);
}

TEST(XMLDecode, ListAtTheTopOneByteAtATime) {
  RefList<Client> clients;
  clients.emplace();
  clients->push_back(std::make_shared<Client>(Client{1, "T1", 5, "phone"}));
  clients->push_back(std::make_shared<Client>(Client{2, "T2", 6, "laptop"}));
  const std::string xml = EncodeXML(clients).value();
  // One byte per read splits every tag and value, so the decoder has to carry its state across
  // reads.
  PieceSource bytes(xml, 1);
  RefList<Client> decoded;
  ASSERT_TRUE(DecodeXML(bytes, decoded));
  ASSERT_EQ(decoded->size(), 2u);
  EXPECT_EQ(Printed(*(*decoded)[1]), "{ID:2 Token:T2 UserID:6 Name:laptop}");
}

}  // namespace
}  // namespace clarid::model
