// Where the TLS part of one https push goes: OpenSSL's own start-up (the library and its
// providers, the client context, the trust store as clarid sets it up from the
// environment) against the handshake, and a second full handshake of the same process,
// which pays none of the start-up. Prints one line of milliseconds; scripts/bench.sh
// runs it many times and takes medians.
//
//   clarid-tls-phases PORT      (a TLS server on 127.0.0.1:PORT whose name is that address)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "restclient/tls/trust_store.hpp"

namespace clarid::http {
using namespace http_internal;
}

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

// One full handshake on a new connection; false when it fails or the chain is not trusted.
bool Handshake(SSL_CTX* context, int fd) {
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, fd);
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
  const bool ok = SSL_connect(ssl) == 1 && SSL_get_verify_result(ssl) == X509_V_OK;
  SSL_shutdown(ssl);
  SSL_free(ssl);
  close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int port = std::atoi(argv[1]);
  const auto start = Clock::now();
  OPENSSL_init_ssl(0, nullptr);
  const auto initialised = Clock::now();
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  const auto made = Clock::now();
  // As the client sets up its trust (the bundle indexed, the folders looked up lazily).
  const char* file = std::getenv("SSL_CERT_FILE");
  const char* dirs = std::getenv("SSL_CERT_DIR");
  if (file && *file) clarid::http::AddIndexedBundle(SSL_CTX_get_cert_store(context), file);
  SSL_CTX_load_verify_locations(context, nullptr, dirs && *dirs ? dirs : "/etc/ssl/certs");
  ERR_clear_error();
  const auto trusted = Clock::now();
  const int first = Connect(port);
  const auto connected = Clock::now();
  if (first < 0 || !Handshake(context, first)) return 1;
  const auto shaken = Clock::now();
  const int second = Connect(port);
  const auto reconnected = Clock::now();
  if (second < 0 || !Handshake(context, second)) return 1;
  const auto again = Clock::now();
  std::printf("init %.3f context %.3f trust %.3f connect %.3f handshake %.3f again %.3f\n",
              Milliseconds(start, initialised), Milliseconds(initialised, made),
              Milliseconds(made, trusted), Milliseconds(trusted, connected),
              Milliseconds(connected, shaken), Milliseconds(reconnected, again));
  SSL_CTX_free(context);
  return 0;
}
