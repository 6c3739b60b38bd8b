// The loading of the TLS module: the first place that opens is the one taken, and a
// module built against another interface is refused before anything of it is called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restclient/tls/module_paths.hpp"
#include "restclient/tls/tls_context.hpp"

namespace clarid::http {
namespace {

using http_internal::LoadTlsModule;

const std::string kMissing = "/nonexistent/clarid-tls.so";

TEST(TlsLoaderTest, ModuleOfAnotherInterfaceIsRefused) {
  for (const std::vector<std::string>& places :
       {std::vector<std::string>{CLARID_OTHER_VERSION_TLS_MODULE},
        std::vector<std::string>{kMissing, CLARID_OTHER_VERSION_TLS_MODULE}}) {
    auto module = LoadTlsModule(places);
    ASSERT_FALSE(module.has_value());
    EXPECT_EQ(module.error().Error(), std::string("tls: ") + CLARID_OTHER_VERSION_TLS_MODULE +
                                          " is not this build's TLS module");
  }
}

TEST(TlsLoaderTest, FirstPlaceThatOpensIsTaken) {
  auto module = LoadTlsModule({kMissing, http_internal::kTlsModuleBuildPath});
  ASSERT_TRUE(module.has_value()) << module.error().Error();
  EXPECT_EQ((*module)->version, http_internal::kTlsModuleVersion);
}

TEST(TlsLoaderTest, NoPlaceOpensNamesTheFirst) {
  auto module = LoadTlsModule({kMissing, "/nonexistent/other.so"});
  ASSERT_FALSE(module.has_value());
  EXPECT_TRUE(module.error().Error().starts_with("tls: cannot load " + kMissing + ": "))
      << module.error().Error();
}

}  // namespace
}  // namespace clarid::http
