// The whole init wizard: address, token, location, write.
#pragma once

#include "command/initialize/address.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// Runs the wizard on standard input; every root client it makes gets its HTTP client
// from `new_http_client`. Returns after "Written config to: PATH"; every failure that
// ends it goes through Exit1With.
void runInitWizard(Io& io, const HttpClientMaker& new_http_client);

}  // namespace clarid::command
