# The Debian package: `cpack -G DEB` (or `make package` from the repository's root)
# packs everything the install rules put in place under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME clarid)
set(CPACK_PACKAGE_VENDOR "Clarid")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "command-line client and C++ REST client library for the Clarid push server")
set(CPACK_PACKAGE_DESCRIPTION
  "clarid sends push notifications to a self-hosted Clarid server from the command line, \
from shell scripts and from cron jobs. The package also holds the C++ library that the \
program is built on (libclarid), its headers, its CMake package and its pkg-config file.")
set(CPACK_PACKAGE_CONTACT "Clarid maintainers <maintainers@clarid.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies (libc, libstdc++, OpenSSL, Boost, expat) are read from the
# binaries by dpkg-shlibdeps, so they are always those of the machine that built them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own shared library lies in the package; dpkg-shlibdeps finds it there, and the
# package tells others which version of it they need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

include(CPack)
