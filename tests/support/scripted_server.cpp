/*
 * Plays scripted answers on top of LoopbackServer, whose handler calls serve on a worker thread
 * for each connection. serve picks the script by connection index, reads a request if asked to,
 * and lets play carry out the steps one by one. When play returns false, serve leaves without the
 * orderly goodbye. The scripts and options don't change once the server runs, so the workers read
 * them without a lock.
 */
#include "support/scripted_server.hpp"

#include <stdexcept>
#include <string_view>

namespace clarid::testsupport {

Step Send(std::string bytes) { return {Step::Kind::Send, std::move(bytes)}; }
Step SendRepeated(std::string pattern, std::size_t total) {
  return {Step::Kind::SendRepeated, std::move(pattern), total};
}
// Steps are filled in field order, so the 0 stands for total, which Trickle doesn't use.
Step Trickle(std::string bytes, std::chrono::milliseconds interval) {
  return {Step::Kind::Trickle, std::move(bytes), 0, interval};
}
Step Pause(std::chrono::milliseconds how_long) { return {Step::Kind::Pause, "", 0, how_long}; }
Step Reset() { return {Step::Kind::Reset}; }
Step Hold() { return {Step::Kind::Hold}; }

std::string StoredMessageJson() {
  return R"({"id":7,"appid":1,"message":"hi","title":"","priority":0,)"
         R"("date":"2024-01-01T00:00:00Z"})";
}

namespace {

// Plays the steps; false when the connection ended (reset, or the client went away).
bool play(const Script& script, ServerConnection& connection) {
  for (const Step& step : script) {
    switch (step.kind) {
      case Step::Kind::Send:
        if (!connection.Write(step.bytes)) return false;
        break;
      case Step::Kind::SendRepeated:
        // Whole patterns are sent, so the total is rounded up: 4 bytes with a total of 10 send 12.
        // The pattern must not be empty, or sent would never grow.
        for (std::size_t sent = 0; sent < step.total; sent += step.bytes.size()) {
          if (!connection.Write(step.bytes)) return false;
        }
        break;
      case Step::Kind::Trickle:
        for (char byte : step.bytes) {
          if (!connection.Write(std::string_view(&byte, 1))) return false;
          // The last byte is followed by a pause too, so 3 bytes at 10 ms take about 30 ms.
          if (!connection.Pause(step.interval)) return false;
        }
        break;
      case Step::Kind::Pause:
        if (!connection.Pause(step.interval)) return false;
        break;
      case Step::Kind::Reset:
        connection.Reset();
        // False keeps serve from closing in an orderly way, which would come before the reset.
        // Steps after a Reset or Hold never run.
        return false;
      case Step::Kind::Hold:
        connection.Hold();
        return false;
    }
  }
  return true;
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<Script> scripts, ServerOptions options)
    : scripts_(std::move(scripts)), options_(std::move(options)) {
  // Keeps size() - 1 in serve from wrapping around; with no scripts, a connection plays an empty
  // one and is closed.
  if (scripts_.empty()) scripts_.push_back({});
  LoopbackServer::Options server_options;
  if (!options_.tls_certificate.empty() && !options_.tls_key.empty()) {
    tls_.reset(SSL_CTX_new(TLS_server_method()));
    if (!tls_ ||
        SSL_CTX_use_certificate_chain_file(tls_.get(), options_.tls_certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_.get(), options_.tls_key.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("cannot load the server's certificate");
    }
    server_options.tls = tls_.get();
  }
  // Connections may arrive from here on, so the scripts, options and TLS context must be ready by
  // now.
  server_ = std::make_unique<LoopbackServer>(
      [this](ServerConnection& connection) { serve(connection); }, server_options);
  if (!server_->Listening()) throw std::runtime_error("cannot listen on loopback");
}

std::vector<std::string> ScriptedServer::Requests() const {
  std::vector<std::string> requests;
  for (const RecordedRequest& request : server_->Requests()) {
    // The head is as received, but a chunked body appears decoded.
    requests.push_back(request.head + request.body);
  }
  return requests;
}

void ScriptedServer::serve(ServerConnection& connection) const {
  const auto index = static_cast<std::size_t>(connection.Index());
  // With 3 scripts, connection 5 gets min(5, 2) = 2, the last one.
  const Script& script = scripts_[std::min(index, scripts_.size() - 1)];
  // Repeats only if requests are read; otherwise nothing would pace the loop, and the script would
  // replay without waiting for the client.
  do {
    if (options_.read_request && !connection.ReadRequest()) return;
    if (!play(script, connection)) return;
  } while (options_.keep_alive && options_.read_request);
  connection.CloseOrderly();
}

}  // namespace clarid::testsupport
