# The Debian packages: `cmake --build <dir> --target deb` (or `make package` from the
# repository's root) packs each install component as one binary package of
# debian/control, into <dir>/debs. The build must be configured for /usr with the
# shared library, as `make package` does.
#
# The packages are made by Debian's own tools from debian/ (dpkg-shlibdeps,
# dpkg-gencontrol, dpkg-deb) rather than by CPack: CPack's generator registers a shared
# library by calling ldconfig from maintainer scripts of its own, where Debian asks for
# the ldconfig trigger and no scripts.
#
# Component -> package. The library's package carries the soname's version in its name,
# so that two ABIs can be installed side by side.
set(CLARID_DEB_PACKAGES
  program=clarid
  library=libclarid${CLARID_SOVERSION}
  development=libclarid-dev)
find_program(CLARID_BASH_PROGRAM bash REQUIRED)
add_custom_target(deb
  COMMAND ${CLARID_BASH_PROGRAM} ${CMAKE_SOURCE_DIR}/scripts/debian-packages.sh
          ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/debs
          ${PROJECT_VERSION} ${CMAKE_INSTALL_PREFIX} ${CLARID_DEB_PACKAGES}
  DEPENDS clarid clarid_rest
  COMMENT "Making the Debian packages"
  VERBATIM)
