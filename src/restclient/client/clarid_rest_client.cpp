/*
 * Assembles the root client from five sub-clients that share one transport and one set of formats.
 * The NewHTTPClient functions create the transport from a configuration and end in New.
 */
#include <clarid/restclient/client/clarid_rest_client.hpp>

namespace clarid::client {

// Returns the object itself so that the With calls can be chained.
TransportConfig& TransportConfig::WithHost(std::string host) {
  Host = std::move(host);
  return *this;
}

TransportConfig& TransportConfig::WithBasePath(std::string base_path) {
  BasePath = std::move(base_path);
  return *this;
}

TransportConfig& TransportConfig::WithSchemes(std::vector<std::string> schemes) {
  Schemes = std::move(schemes);
  return *this;
}

TransportConfig DefaultTransportConfig() {
  return TransportConfig{
      .Host = DefaultHost, .BasePath = DefaultBasePath, .Schemes = DefaultSchemes};
}

// Each sub-client is told of the new transport separately, so a sub-client added later must be
// listed here as well as in New.
void ClaridREST::SetTransport(std::shared_ptr<transport::Transport> replacement) {
  Transport = std::move(replacement);
  Application->SetTransport(Transport);
  Client->SetTransport(Transport);
  Message->SetTransport(Transport);
  User->SetTransport(Transport);
  Version->SetTransport(Transport);
}

std::shared_ptr<ClaridREST> New(std::shared_ptr<transport::Transport> transport,
                                std::shared_ptr<const Formats> formats) {
  // Settled before the sub-clients are made, so all of them get the same formats.
  if (!formats) formats = DefaultFormats();
  auto root = std::make_shared<ClaridREST>();
  root->Application = application::New(transport, formats);
  root->Client = client::New(transport, formats);
  root->Message = message::New(transport, formats);
  root->User = user::New(transport, formats);
  root->Version = version::New(transport, formats);
  // Moved last, since the lines above still copy the pointer.
  root->Transport = std::move(transport);
  return root;
}

std::shared_ptr<ClaridREST> NewHTTPClient(std::shared_ptr<const Formats> formats) {
  return NewHTTPClientWithConfig(std::move(formats), nullptr);
}

std::shared_ptr<ClaridREST> NewHTTPClientWithConfig(std::shared_ptr<const Formats> formats,
                                                    const TransportConfig* config) {
  // A null config selects the defaults.
  const TransportConfig used = config ? *config : DefaultTransportConfig();
  return New(std::make_shared<transport::Transport>(used.Host, used.BasePath, used.Schemes),
             std::move(formats));
}

// Built on the first call and then shared: SetTransport on it affects every user of Default().
std::shared_ptr<ClaridREST> Default() {
  static const std::shared_ptr<ClaridREST> root = NewHTTPClient();
  return root;
}

}  // namespace clarid::client
