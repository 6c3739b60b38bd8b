/*
 * Asks the server for its version over a shared transport.
 */
#include <clarid/restclient/client/version/version_client.hpp>

namespace clarid::client::version {

std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats) {
  return std::make_shared<Client>(std::move(transport), std::move(formats));
}

// Takes no credentials, unlike the message and user calls: Submit gets a null writer.
Result<GetVersionOK> Client::GetVersion(const GetVersionParams* params) const {
  return Submit<GetVersionReader>(kGetVersion, params, nullptr);
}

}  // namespace clarid::client::version
