/*
 * Runs one thread that accepts connections and one worker per connection that reads requests,
 * records them and writes the handler's replies. The mutex guards the recorded requests and the
 * connection lists, which the threads share. Descriptors stay in open_fds_ after their worker
 * ends, so the destructor can wake blocked workers and close each descriptor once.
 */
#include "loopback_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>

namespace clarid::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

struct LoopbackServer::State {
  asio::io_context io;
  // Port 0 lets the system pick a free port, which Host() reads back.
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
};

LoopbackServer::LoopbackServer(Handler handler)
    : state_(std::make_shared<State>()), handler_(std::move(handler)) {
  // Started last, so the thread finds the handler and the listening socket ready.
  acceptor_ = std::thread([this] { Accept(); });
}

LoopbackServer::~LoopbackServer() {
  // The order matters: the shutdown wakes the blocked accept, and joining that thread first means
  // no worker can be added while the connections are shut down, joined and closed. The lock is
  // released before the joins because a worker may still need it to record a request.
  stopping_ = true;
  ::shutdown(state_->acceptor.native_handle(), SHUT_RDWR);
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& worker : workers_) worker.join();
  for (const int fd : open_fds_) ::close(fd);
}

std::string LoopbackServer::Host() const {
  return "127.0.0.1:" + std::to_string(state_->acceptor.local_endpoint().port());
}

std::vector<ReceivedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::Accept() {
  while (!stopping_) {
    boost::system::error_code error;
    tcp::socket socket(state_->io);
    state_->acceptor.accept(socket, error);
    if (error || stopping_) return;
    ++connections_;
    // Takes the descriptor away from the local socket, whose destructor would otherwise close it
    // under the worker.
    const int fd = socket.release();
    std::lock_guard lock(mutex_);
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackServer::Serve(int fd) {
  asio::io_context io;
  tcp::socket socket(io, tcp::v4(), fd);
  // Lives outside the loop because a read may already take in bytes of the next request.
  beast::flat_buffer buffer;
  while (true) {
    beast::http::request<beast::http::string_body> request;
    boost::system::error_code error;
    beast::http::read(socket, buffer, request, error);
    if (error) break;
    ReceivedRequest received{
        std::string(request.method_string()), std::string(request.target()), {}, request.body()};
    for (const auto& field : request) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      received.headers[name] = std::string(field.value());
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before the reply is written, so a client that has its answer finds the request in
      // Requests().
      requests_.push_back(received);
    }
    const Reply reply = handler_(received);
    beast::http::response<beast::http::string_body> response(
        static_cast<beast::http::status>(reply.status), 11);
    response.set(beast::http::field::content_type, reply.content_type);
    response.body() = reply.body;
    response.keep_alive(request.keep_alive());
    // Sets the length header from the body, so it must follow the body's assignment.
    response.prepare_payload();
    beast::http::write(socket, response, error);
    if (error || !request.keep_alive()) break;
  }
  // The descriptor stays registered until the destructor, so it is closed only once.
  ::shutdown(socket.native_handle(), SHUT_RDWR);
  socket.release();
}

}  // namespace clarid::testing
