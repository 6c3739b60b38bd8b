/// @file
/// The root client: the five service clients over one shared transport and format
/// registry, and the transport settings used when no server address is given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <clarid/core/formats.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/client/application/application_client.hpp>
#include <clarid/restclient/client/client/client_client.hpp>
#include <clarid/restclient/client/message/message_client.hpp>
#include <clarid/restclient/client/user/user_client.hpp>
#include <clarid/restclient/client/version/version_client.hpp>
#include <clarid/restclient/transport/transport.hpp>

namespace clarid::client {

inline const std::string DefaultHost = "localhost";
inline const std::string DefaultBasePath = "/";
inline const std::vector<std::string> DefaultSchemes = {"http", "https"};

/// Where a root client made by NewHTTPClientWithConfig() sends its requests.
struct CLARID_EXPORT TransportConfig {
  std::string Host;
  std::string BasePath;
  std::vector<std::string> Schemes;

  /// Each stores its value unchecked and returns the same config, for chaining.
  TransportConfig& WithHost(std::string host);
  TransportConfig& WithBasePath(std::string base_path);
  TransportConfig& WithSchemes(std::vector<std::string> schemes);
};

/// The default host, base path "/" and DefaultSchemes.
CLARID_EXPORT TransportConfig DefaultTransportConfig();

/// The root client: one service client per part of the server's API over one shared
/// transport. Calls only read it, so many threads may call through one root client at
/// once; keep one for the program's life, as its HTTP client keeps connections alive.
/// Made by clarid::NewClient() or the New functions below, shared by its users.
struct CLARID_EXPORT ClaridREST {
  std::shared_ptr<application::Client> Application;
  std::shared_ptr<client::Client> Client;
  std::shared_ptr<message::Client> Message;
  std::shared_ptr<user::Client> User;
  std::shared_ptr<version::Client> Version;
  std::shared_ptr<transport::Transport> Transport;

  /// Gives the transport to every service client too; meant for set-up before the first
  /// call, not for a client in use.
  void SetTransport(std::shared_ptr<transport::Transport> replacement);
};

/// A root client around the transport; without a registry the default one is used.
CLARID_EXPORT std::shared_ptr<ClaridREST> New(std::shared_ptr<transport::Transport> transport,
                                              std::shared_ptr<const Formats> formats = nullptr);
/// A root client for the default transport settings.
CLARID_EXPORT std::shared_ptr<ClaridREST> NewHTTPClient(
    std::shared_ptr<const Formats> formats = nullptr);
/// A root client whose transport makes its own HTTP client at first use; without a
/// configuration the default one is used.
CLARID_EXPORT std::shared_ptr<ClaridREST> NewHTTPClientWithConfig(
    std::shared_ptr<const Formats> formats, const TransportConfig* config);

/// A root client with the default settings, made once at first use, for callers that
/// do not want to configure one.
CLARID_EXPORT std::shared_ptr<ClaridREST> Default();

}  // namespace clarid::client
