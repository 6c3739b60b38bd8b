// The TLS module's loading, the trust made with it, and the texts of its failures.
//
// How an https call reaches OpenSSL:
//   1. the client's first https call makes its TlsContext here (MakeTlsContext, called
//      once per client from http/pooled_client.cpp);
//   2. which loads the TLS module once per process and refuses one built against
//      another interface (module_abi.hpp, kTlsModuleVersion);
//   3. the module (openssl_module.cpp, linking the system's OpenSSL) makes the trust,
//      with trust_store.cpp's index when a bundle file is named;
//   4. each connection (http/beast_connection.cpp) asks the context for a session on
//      its socket and drives it as an Asio stream (secure_stream.ipp);
//   5. a failed step comes back as an error_code whose text the module gives (below).
//
// The module is found where this build put it while the code that loads it runs from
// the build tree (tests, benchmarks), else where it was installed. When it is not there
// (an install moved to another prefix, or the program copied into a container image with
// the module beside it), it is looked for beside the program or library that loads it and
// where the install layout puts it from there. Every place is fixed when the library is
// configured or follows from the loading file itself, so no variable of the environment
// can choose the code that is loaded.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "restclient/http/internal/wire_connection.hpp"
#include "restclient/http/internal/wire_stream.hpp"
#include "restclient/tls/module_paths.hpp"
#include "restclient/tls/secure_stream.ipp"
#include "restclient/tls/tls_context.hpp"

namespace clarid::http_internal {

namespace {

using boost::system::error_code;

const TlsModule* loaded_module = nullptr;

constexpr int kTruncatedValue = 1;  // OpenSSL's codes carry a library, so never 1

class TlsCategory final : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "clarid.tls"; }
  std::string message(int value) const override {
    if (value == kTruncatedValue) return "stream truncated";
    char text[256] = "";
    if (loaded_module != nullptr) {
      loaded_module->describe(static_cast<unsigned int>(value), text, sizeof text);
    }
    return text[0] != '\0' ? text : "TLS error";
  }
};

const TlsCategory& tlsCategory() {
  static const TlsCategory category;
  return category;
}

bool inFolder(const std::string& path, const char* folder) {
  char resolved[PATH_MAX];
  char resolved_folder[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  if (::realpath(folder, resolved_folder) == nullptr) return false;
  const std::string within = std::string(resolved_folder) + "/";
  return std::string(resolved).starts_with(within);
}

// The file of the program or shared library this code was linked into; the program's
// own entry has no name, and its argv[0] may be relative to another folder.
std::string imagePath() {
  Dl_info image{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&imagePath), &image, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return "";
  }
  if (map->l_name != nullptr && map->l_name[0] != '\0') return map->l_name;
  char program[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
  return length > 0 ? std::string(program, static_cast<std::size_t>(length)) : "";
}

// The build tree's module for code that runs from the build tree; else the installed one,
// then the places that follow from the loading file's folder: beside it, and the install
// layout's place seen from the program's folder and from the library's.
std::vector<std::string> modulePaths() {
  const std::string image = imagePath();
  if (inFolder(image, kTlsModuleBuildFolder)) return {kTlsModuleBuildPath};
  std::vector<std::string> paths{kTlsModuleInstalledPath};
  const std::size_t slash = image.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = image.substr(0, slash + 1);
    for (const char* relative :
         {kTlsModuleFileName, kTlsModuleFromProgramFolder, kTlsModuleFromLibraryFolder}) {
      paths.push_back(folder + relative);
    }
  }
  return paths;
}

}  // namespace

Result<const TlsModule*> LoadTlsModule(const std::vector<std::string>& places) {
  void* handle = nullptr;
  std::string path;
  std::string first_failure;
  for (const std::string& candidate : places) {
    handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
      path = candidate;
      break;
    }
    // The first place is the one to name: where this build says the module lies.
    if (first_failure.empty()) {
      const char* why = ::dlerror();
      first_failure = "tls: cannot load " + candidate + ": " + (why ? why : "");
    }
  }
  if (handle == nullptr) return Fail(MakeError(first_failure));
  using Entry = const TlsModule* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kTlsModuleEntry));
  const TlsModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->version != kTlsModuleVersion) {
    ::dlclose(handle);
    return Fail(MakeError("tls: " + path + " is not this build's TLS module"));
  }
  return module;  // stays loaded: its sessions may live as long as the program
}

namespace {

// Loaded once per process, whatever thread asks first.
Result<const TlsModule*> tlsModule() {
  static std::once_flag once;
  static Result<const TlsModule*> module = nullptr;
  std::call_once(once, [] {
    module = LoadTlsModule(modulePaths());
    if (module) loaded_module = *module;
  });
  return module;
}

}  // namespace

error_code TlsStepError(const TlsStep& step) {
  switch (step.kind) {
    case TlsStep::Kind::kDone:
    case TlsStep::Kind::kWantRead:
    case TlsStep::Kind::kWantWrite:
      return {};
    case TlsStep::Kind::kClosed:
      return boost::asio::error::eof;
    case TlsStep::Kind::kTruncated:
      return TlsTruncated();
    case TlsStep::Kind::kSystem:
      return error_code(static_cast<int>(step.code), boost::system::system_category());
    case TlsStep::Kind::kTls:
      // A failure whose cause the library did not record is still a failure: a code of 0
      // would read as success.
      if (step.code == 0) return error_code(EPROTO, boost::system::system_category());
      break;
  }
  return error_code(static_cast<int>(step.code), tlsCategory());
}

const error_code& TlsTruncated() {
  static const error_code truncated(kTruncatedValue, tlsCategory());
  return truncated;
}

Result<std::shared_ptr<TlsContext>> MakeTlsContext(const TrustSettings& trust) {
  auto module = tlsModule();
  if (!module) return Fail(module.error());
  char failure[256] = "";
  TlsTrust* made = (*module)->make_trust(trust.ca_file ? trust.ca_file->c_str() : nullptr,
                                         trust.ca_dirs.c_str(), failure, sizeof failure);
  if (made == nullptr) {
    return Fail(MakeError(std::string("tls: ") + failure, ErrorKind::kTlsFailure));
  }
  return std::make_shared<TlsContext>(std::unique_ptr<TlsTrust>(made));
}

Result<std::unique_ptr<TlsSession>> TlsContext::NewSession(int fd, const Origin& origin) {
  boost::system::error_code not_address;
  boost::asio::ip::make_address(origin.host, not_address);
  TlsSession* session = trust_->NewSession(fd, origin.host.c_str(), !not_address);
  if (session == nullptr) {
    return Fail(MakeError("tls: cannot start a session", ErrorKind::kTlsFailure));
  }
  return std::unique_ptr<TlsSession>(session);
}

ErrorValue HandshakeFailure(TlsSession& session, const error_code& ec, const CallControl& control) {
  if (auto stop = control.StopCause()) return MakeError(*stop, StopKind(control));
  if (const char* verify = session.VerifyFailure()) {
    return MakeError(std::string("tls: certificate verify failed: ") + verify,
                     ErrorKind::kTlsFailure);
  }
  return MakeError("tls: handshake failed: " + WireCause(ec, control), ErrorKind::kTlsFailure);
}

}  // namespace clarid::http_internal
