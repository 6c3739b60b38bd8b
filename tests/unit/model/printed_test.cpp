/*
 * Pins the exact text that Printed and PrintPayload give for the model records, by comparing whole
 * strings. Printed takes a record and shows its fields in braces; PrintPayload takes a shared
 * reference or a list and marks it with an ampersand or with brackets. References inside a list
 * show as addresses, so the expected text for them is built at run time from the very objects that
 * were printed.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <clarid/model/model.hpp>
#include "scoped_time_zone.hpp"

namespace clarid::model {
namespace {

// Uses %p so that the expected address has the C library's own spelling, which differs between
// platforms. snprintf cuts the text at 32 bytes instead of running past the buffer.
std::string AddressOf(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

TEST(Printed, EmptyRecordsShowEveryField) {
  EXPECT_EQ(Printed(Message{}),
            "{ID:0 ApplicationID:0 Message: Title: Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}");
  EXPECT_EQ(Printed(Application{}), "{ID:0 Token: UserID:0 Name: Description: Image: Messages:[]}");
  EXPECT_EQ(Printed(Client{}), "{ID:0 Token: UserID:0 Name:}");
  EXPECT_EQ(Printed(UserExternalWithPass{}),
            "{UserExternal:{ID:0 Name: Admin:false} UserExternalPass:{Pass:}}");
  EXPECT_EQ(Printed(PagedMessages{}), "{Paging:{Next: Size:0 Since:0 Limit:0} Messages:[]}");
  EXPECT_EQ(Printed(VersionInfo{}), "{Version: Commit: BuildDate:}");
  EXPECT_EQ(Printed(Error{}), "{Error: ErrorCode:0 ErrorDescription:}");
}

TEST(Printed, ValuesAsTheyAre) {
  // Pins the local zone, so the expected date text cannot depend on the machine's setting.
  testsupport::ScopedTimeZone utc("UTC0");
  Message message;
  // The largest 64-bit value, 2^64 - 1; passed through a signed type it would show as -1.
  message.ID = 18446744073709551615u;
  message.Message = "two words \"quoted\" <&>\n";
  message.Priority = -5;
  // The fraction .120 must come back as .12, and hour 03 must stay as written with its offset
  // instead of moving to UTC.
  message.Date = DateTime::ParseRFC3339("2018-01-02T03:04:05.120+01:00").value();
  EXPECT_EQ(Printed(message),
            "{ID:18446744073709551615 ApplicationID:0 Message:two words \"quoted\" <&>\n Title: "
            "Priority:-5 Date:2018-01-02 03:04:05.12 +0100 +0100}");
  const UserExternalWithPass user{{.ID = 2, .Name = "jo", .Admin = true}, {.Pass = "pw"}};
  EXPECT_EQ(Printed(user), "{UserExternal:{ID:2 Name:jo Admin:true} UserExternalPass:{Pass:pw}}");
}

TEST(Printed, MembersHeldByValueShowTheirRecordForm) {
  Application application;
  application.ID = 1;
  application.UserID = 4;
  application.Messages.resize(2);
  application.Messages[1].Title = "t";
  const std::string message =
      "{ID:0 ApplicationID:0 Message: Title:%s Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}";
  // Each replace works on its own copy of the template, so the two expected messages differ only
  // in the title: empty, then t.
  EXPECT_EQ(Printed(application),
            "{ID:1 Token: UserID:4 Name: Description: Image: Messages:[" +
                std::string(message).replace(message.find("%s"), 2, "") + " " +
                std::string(message).replace(message.find("%s"), 2, "t") + "]}");
}

TEST(Printed, NestedReferencesShowAddresses) {
  PagedMessages page;
  page.Paging.Next = "n";
  page.Paging.Size = 2;
  auto first = std::make_shared<Message>();
  page.Messages.emplace() = {first, nullptr};
  EXPECT_EQ(Printed(page), "{Paging:{Next:n Size:2 Since:0 Limit:0} Messages:[" +
                               AddressOf(first.get()) + " <nil>]}");
  // A present but empty list prints as [], just like the absent list of a default page.
  page.Messages.emplace();
  EXPECT_EQ(Printed(page), "{Paging:{Next:n Size:2 Since:0 Limit:0} Messages:[]}");
}

TEST(PrintPayload, ReferenceAtTheTop) {
  EXPECT_EQ(PrintPayload(std::shared_ptr<Error>()), "<nil>");
  auto error = std::make_shared<Error>(Error{"Unauthorized", 401, "D"});
  EXPECT_EQ(PrintPayload(error), "&{Error:Unauthorized ErrorCode:401 ErrorDescription:D}");
  EXPECT_EQ(PrintPayload(std::make_shared<Error>()), "&{Error: ErrorCode:0 ErrorDescription:}");
  EXPECT_EQ(PrintPayload(std::shared_ptr<const Error>(error)),
            "&{Error:Unauthorized ErrorCode:401 ErrorDescription:D}");
}

TEST(PrintPayload, ListAtTheTop) {
  RefList<Application> applications;
  EXPECT_EQ(PrintPayload(applications), "[]");
  applications.emplace();
  EXPECT_EQ(PrintPayload(applications), "[]");
  auto a = std::make_shared<Application>();
  auto b = std::make_shared<Application>();
  // The null entry keeps its place between the two addresses.
  applications->assign({a, nullptr, b});
  EXPECT_EQ(PrintPayload(applications),
            "[" + AddressOf(a.get()) + " <nil> " + AddressOf(b.get()) + "]");
}

}  // namespace
}  // namespace clarid::model
