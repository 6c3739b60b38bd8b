// clarid-testserver: a loopback stand-in for the notification server, for trying the
// program by hand and for the end-to-end tests. One thread per connection, keep-alive,
// everything in memory.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "options.hpp"
#include "state.hpp"
#include "stream.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace clarid::testserver {
namespace {

constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;

Exchange toExchange(const http::request<http::string_body>& request) {
  Exchange exchange{
      std::string(request.method_string()), std::string(request.target()), {}, request.body()};
  for (const auto& field : request) {
    exchange.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  return exchange;
}

void serve(tcp::socket socket, ServerState& state, StreamHub& hub,
           std::chrono::milliseconds delay) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    http::read(socket, buffer, parser, ec);
    if (ec) break;  // the peer closed, or sent what is not HTTP
    const auto& request = parser.get();
    Exchange exchange = toExchange(request);
    // The inspection routes answer at once, so a test's own checks stay quick.
    if (delay.count() > 0 && !exchange.target.starts_with("/_requests")) {
      std::this_thread::sleep_for(delay);
    }
    Reply reply = state.Handle(exchange);
    if (reply.status == 101) {
      hub.Serve(std::move(socket), request);  // the connection is the stream's from here on
      return;
    }
    if (reply.close_without_answer) break;
    http::response<http::string_body> response;
    response.version(request.version());
    response.result(static_cast<unsigned>(reply.status));
    response.set(http::field::content_type, "application/json");
    for (const auto& [name, value] : reply.headers) response.set(name, value);
    response.keep_alive(request.keep_alive());
    response.body() = std::move(reply.body);
    response.prepare_payload();
    http::write(socket, response, ec);
    if (ec || !response.keep_alive()) break;
  }
  socket.shutdown(tcp::socket::shutdown_send, ec);
}

void acceptForever(tcp::acceptor& acceptor, ServerState& state, StreamHub& hub,
                   std::chrono::milliseconds delay) {
  for (;;) {
    beast::error_code ec;
    tcp::socket socket(acceptor.get_executor());
    acceptor.accept(socket, ec);
    if (ec) continue;
    std::thread(serve, std::move(socket), std::ref(state), std::ref(hub), delay).detach();
  }
}

// Standard input closing (the starting process ended or let go) stops the server.
void stopWhenStdinCloses() {
  char chunk[256];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    break;
  }
  ::kill(::getpid(), SIGTERM);
}

int run(const ServerOptions& options) {
  // The signals are taken by sigwait below only; every thread started here inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  asio::io_context io;
  beast::error_code ec;
  tcp::endpoint endpoint(asio::ip::make_address(options.host), options.port);
  tcp::acceptor acceptor(io);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::cerr << "clarid-testserver: cannot listen on " << options.host << " port " << options.port
              << ": " << ec.message() << "\n";
    return 1;
  }

  ServerState state(options.settings);
  StreamHub hub(StreamSettings{options.ping_interval, options.drop_streams_after});
  state.OnMessageCreated([&hub](const std::string& message_json) { hub.Publish(message_json); });
  auto bound = acceptor.local_endpoint();
  std::string host = bound.address().is_v6() ? "[" + bound.address().to_string() + "]"
                                             : bound.address().to_string();
  std::cout << "listening " << host << ":" << bound.port() << " token " << state.FirstToken();
  if (!options.settings.client_token.empty()) {
    std::cout << " client " << options.settings.client_token;
  }
  std::cout << std::endl;

  std::thread(acceptForever, std::ref(acceptor), std::ref(state), std::ref(hub), options.delay)
      .detach();
  if (options.stdin_lifetime) std::thread(stopWhenStdinCloses).detach();

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  std::cout.flush();
  // Connections may still be open on their threads; nothing is kept, so leave at once.
  std::_Exit(0);
}

}  // namespace
}  // namespace clarid::testserver

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << clarid::testserver::kUsage;
    return 0;
  }
  auto options = clarid::testserver::ParseServerOptions(args);
  if (!options) {
    std::cerr << "clarid-testserver: " << options.error() << "\n" << clarid::testserver::kUsage;
    return 2;
  }
  return clarid::testserver::run(*options);
}
