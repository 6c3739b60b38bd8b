/*
 * Builds a REST client from a parsed URL, whose host, path and scheme go into a new transport that
 * the client is made with.
 */
#include <clarid/restclient/clarid/factory.hpp>

namespace clarid {

std::shared_ptr<client::ClaridREST> NewClient(const URL& url,
                                              std::shared_ptr<http::HttpClient> http_client,
                                              transport::TransportOptions options) {
  std::string base_path = url.Path;
  // An empty path becomes "/" and "api" becomes "/api".
  if (base_path.empty() || base_path.front() != '/') base_path = "/" + base_path;
  auto transport = std::make_shared<transport::Transport>(
      url.Host, std::move(base_path), std::vector<std::string>{url.Scheme}, std::move(http_client),
      std::move(options));
  return client::New(std::move(transport));
}

}  // namespace clarid
