// Every server record decoded from arbitrary bytes; what decodes must encode, decode
// again and encode to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <clarid/model/model.hpp>

namespace {

using namespace clarid::model;

template <class Record>
void roundTrip(std::string_view bytes) {
  Record first{};
  if (!DecodeJSON(bytes, first)) return;
  auto encoded = EncodeJSON(first);
  if (!encoded) return;  // a date-time out of the encodable range
  Record second{};
  if (!DecodeJSON(*encoded, second)) std::abort();
  auto again = EncodeJSON(second);
  if (!again || *again != *encoded) std::abort();
}

// The messages of a page cut from its text are the page's messages, one for one.
void pageAsSent(std::string_view bytes) {
  PagedMessages page{};
  if (!DecodeJSON(bytes, page)) return;
  auto elements = ArrayElementsAsSent(bytes, "messages");
  if (!elements) std::abort();
  const std::size_t count = page.Messages ? page.Messages->size() : 0;
  if (elements->size() != count) std::abort();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& decoded = (*page.Messages)[i];
    Message again{};
    if (!DecodeJSON((*elements)[i], again)) std::abort();
    if (!decoded) continue;
    auto expected = EncodeJSON(*decoded);
    auto got = EncodeJSON(again);
    if (expected.has_value() != got.has_value() || (expected && *expected != *got)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the record, the rest is the body.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 10) {
    case 0:
      roundTrip<Message>(bytes);
      break;
    case 1:
      roundTrip<Application>(bytes);
      break;
    case 2:
      roundTrip<Client>(bytes);
      break;
    case 3:
      roundTrip<UserExternal>(bytes);
      break;
    case 4:
      roundTrip<UserExternalPass>(bytes);
      break;
    case 5:
      roundTrip<UserExternalWithPass>(bytes);
      break;
    case 6:
      roundTrip<PagedMessages>(bytes);
      pageAsSent(bytes);
      break;
    case 7:
      roundTrip<Paging>(bytes);
      break;
    case 8:
      roundTrip<Error>(bytes);
      break;
    default:
      roundTrip<VersionInfo>(bytes);
      break;
  }
  return 0;
}
