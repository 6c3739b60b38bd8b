// The error for a status that an operation does not list, 201 and 204 included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "restclient/core/error_value.hpp"
#include "restclient/transport/client_response.hpp"

namespace clarid::client {

class UnexpectedStatusError : public ErrorInfoBase {
 public:
  UnexpectedStatusError(std::string operation,
                        std::shared_ptr<const transport::ResponseSnapshot> response,
                        std::int64_t code)
      : OperationName(std::move(operation)), Response(std::move(response)), Code(code) {}

  // "unknown error (status 404): {resp:0x...} ", the address naming the response.
  std::string Error() const override;
  int StatusCode() const override { return static_cast<int>(Code); }

  std::string OperationName;
  std::shared_ptr<const transport::ResponseSnapshot> Response;
  std::int64_t Code;
};

}  // namespace clarid::client
