/*
 * Obtains an application token by one of two routes chosen in inputToken. Either the user types a
 * token, which is tried out by sending a message, or the user logs in and the server creates an
 * application whose token is returned. The login is checked once, and its auth writer then serves
 * the creation request. Server calls run inside SpinLoader, and a failed one makes the calling
 * loop ask again.
 */
#include "command/initialize/token.hpp"

#include <variant>

#include <clarid/model/application.hpp>
#include <clarid/model/message.hpp>
#include "utils/exitwith.hpp"
#include "utils/loader.hpp"

namespace clarid::command {

namespace {

// Compared with size(), so it counts bytes. The refusal text in inputRawToken spells out the same
// number and has to change with it.
constexpr std::size_t kTokenLength = 15;

// Sends the test message with the token; it is delivered like any other message.
Status sendTestMessage(Io& io, const client::ClaridREST& root, const std::string& token) {
  // Only success or failure matters here, so the loader carries std::monostate, a type without
  // data.
  auto sent = SpinLoader<std::monostate>(
      io, "Validating",
      [&](const Report<std::monostate>& success, const Report<ErrorValue>& failure) {
        auto params = client::message::NewCreateMessageParams();
        auto message = std::make_shared<model::Message>();
        message->Title = "Test message";
        message->Message = "Test message from Clarid CLI";
        message->Priority = 0;
        params.SetBody(std::move(message));
        // The token under test is the credential of this very request, so a success shows that the
        // server accepts it for sending.
        auto answer = root.Message->CreateMessage(&params, auth::TokenAuth(token));
        if (!answer) return failure.Send(answer.error());
        success.Send({});
      });
  if (!sent) return Fail(sent.error());
  return {};
}

// Requests the current user only to learn whether the server accepts the credentials; the user
// data is dropped.
Status checkCredentials(Io& io, const client::ClaridREST& root,
                        const std::shared_ptr<const auth::AuthInfoWriter>& auth) {
  auto user = SpinLoader<std::monostate>(
      io, "Authenticating",
      [&](const Report<std::monostate>& success, const Report<ErrorValue>& failure) {
        auto answer = root.User->CurrentUser(nullptr, auth);
        if (!answer) return failure.Send(answer.error());
        success.Send({});
      });
  if (!user) return Fail(user.error());
  return {};
}

Result<std::string> createApplication(Io& io, const client::ClaridREST& root,
                                      const std::shared_ptr<const auth::AuthInfoWriter>& auth,
                                      const std::string& name, const std::string& description) {
  return SpinLoader<std::string>(
      io, "Creating", [&](const Report<std::string>& success, const Report<ErrorValue>& failure) {
        auto params = client::application::NewCreateAppParams();
        auto application = std::make_shared<model::Application>();
        application->Name = name;
        application->Description = description;
        params.SetBody(std::move(application));
        auto answer = root.Application->CreateApp(&params, auth);
        if (!answer) return failure.Send(answer.error());
        success.Send(answer->Payload ? answer->Payload->Token : std::string());
      });
}

}  // namespace

// Any answer other than "1" or "2" shows the menu again. Once a route is chosen there is no way
// back to the menu: both loop until they have a token or the input ends.
std::string inputToken(Io& io, LineReader& lines, const client::ClaridREST& root) {
  while (true) {
    PrintLine(io.out, "Configure an application token");
    PrintLine(io.out, "1. Enter an application-token");
    PrintLine(io.out, "2. Create an application token (with user/pass)");
    const std::string answer = inputString(io, lines, "Enter 1 or 2: ");
    hr(io);
    if (answer == "1") return inputRawToken(io, lines, root);
    if (answer == "2") return inputCredentialsAndCreateToken(io, lines, root);
  }
}

std::string inputRawToken(Io& io, LineReader& lines, const client::ClaridREST& root) {
  while (true) {
    std::string token = inputString(io, lines, "Application Token: ");
    // Checked before the request, so a token of the wrong length causes no network traffic and no
    // test message.
    if (token.size() != kTokenLength) {
      PrintLine(io.out, "A application token must have a length of 15 characters");
      hr(io);
      continue;
    }
    if (!sendTestMessage(io, root, token)) {
      hr(io);
      continue;
    }
    return token;
  }
}

std::string inputCredentialsAndCreateToken(Io& io, LineReader& lines,
                                           const client::ClaridREST& root) {
  while (true) {
    PrintLine(io.out, "Enter Credentials (only used for creating the token not saved afterwards)");
    std::string user = inputString(io, lines, "Username: ");
    // Printed and flushed here because readPassword shows no prompt of its own, and without a line
    // end the text could stay in the buffer while the user is expected to type.
    io.out << "Password: ";
    io.out.flush();
    std::string password = readPassword(io, lines);
    // The writer is all that keeps the credentials, and only for this run.
    const auto auth = auth::BasicAuth(std::move(user), std::move(password));
    // A refused login asks for the user name as well as the password again.
    if (!checkCredentials(io, root, auth)) continue;
    hr(io);
    // From here on the login is settled: a failed creation repeats only the application questions,
    // with the same auth.
    return createToken(io, lines, root, auth);
  }
}

// A secret line from the terminal is returned without trimming. If there is none, the password is
// read like any other answer, so white space at its ends is lost and the end of input ends the
// process.
std::string readPassword(Io& io, LineReader& lines) {
  if (auto secret = io.term.ReadSecretLine()) {
    hr(io);
    return *std::move(secret);
  }
  return inputString(io, lines, "");
}

std::string createToken(Io& io, LineReader& lines, const client::ClaridREST& root,
                        const std::shared_ptr<const auth::AuthInfoWriter>& auth) {
  while (true) {
    const std::string name = inputString(io, lines, "Application name: ");
    if (name.empty()) {
      erred(io, "Name may not be empty");
      continue;
    }
    // Unlike the name, an empty description is accepted and sent as it is.
    const std::string description =
        inputString(io, lines, "Application description (can be empty): ");
    auto token = createApplication(io, root, auth, name, description);
    // On failure the loop starts over with the name, so the user can try different values without
    // logging in again.
    if (token) return *std::move(token);
  }
}

}  // namespace clarid::command
