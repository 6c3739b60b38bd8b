#include "restclient/client/unexpected_status.hpp"

#include <cstdio>

namespace clarid::client {

std::string UnexpectedStatusError::Error() const {
  char address[2 + 2 * sizeof(void*) + 1];
  std::snprintf(address, sizeof address, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(Response.get())));
  return OperationName + " (status " + std::to_string(Code) + "): {resp:" + address + "} ";
}

}  // namespace clarid::client
