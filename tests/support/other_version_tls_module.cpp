// A TLS module as another build would make it: the same entry, an interface one version
// on, and nothing behind it, since the loader must refuse it before calling anything.
#include "restclient/tls/module_abi.hpp"

namespace {

const clarid::http_internal::TlsModule kOtherVersion{
    .version = clarid::http_internal::kTlsModuleVersion + 1,
    .make_trust = nullptr,
    .describe = nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const clarid::http_internal::TlsModule*
clarid_tls_module() {
  return &kOtherVersion;
}
