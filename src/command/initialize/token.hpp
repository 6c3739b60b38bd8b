// The token step of the init wizard: an application token that the server accepts,
// either typed in and proven by a test message, or created from the user's credentials.
#pragma once

#include <memory>
#include <string>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/client/clarid_rest_client.hpp>
#include "command/initialize/prompt.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// The menu between the two ways; asks again until the answer is exactly "1" or "2".
std::string inputToken(Io& io, LineReader& lines, const client::ClaridREST& root);

// A typed token of exactly 15 bytes with which a test message goes through.
std::string inputRawToken(Io& io, LineReader& lines, const client::ClaridREST& root);

// User name and password that the server accepts, then a new application's token.
std::string inputCredentialsAndCreateToken(Io& io, LineReader& lines,
                                           const client::ClaridREST& root);

// Without echo on a terminal (then followed by an empty line, as the typed line feed was
// not shown); otherwise a visible, trimmed answer.
std::string readPassword(Io& io, LineReader& lines);

// Creates an application with the credentials of `auth` and returns its token as the
// server sent it.
std::string createToken(Io& io, LineReader& lines, const client::ClaridREST& root,
                        const std::shared_ptr<const auth::AuthInfoWriter>& auth);

}  // namespace clarid::command
