# Install rules: the program, the library `clarid::rest` with its public headers, the
# exported CMake package, the pkg-config file, the manual page and the shell completions.
# Included from the top-level CMakeLists.txt once every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Debian keeps libraries in the multiarch folder under every prefix, not only under /usr,
# so a package installed into /usr/local or a private prefix looks the same inside.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
  set(CMAKE_INSTALL_FULL_LIBDIR "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
endif()

# The library's file carries the ABI's version, the soname its major: libclarid.so.2.0.0
# answers to libclarid.so.2. The ABI has its own number because a release can change the
# layout of a public record (Message gained Extras, HttpClientOptions poll_receives)
# while the API stays what 1.x programs compile against: the CMake package accepts every
# 1.x request up to the project's own version (SameMajorVersion below). A change to a
# public struct's layout or a class's virtual functions raises CLARID_ABI_VERSION's major.
set(CLARID_ABI_VERSION 2.0.0)
string(REGEX MATCH "^[0-9]+" CLARID_SOVERSION ${CLARID_ABI_VERSION})
set(CLARID_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/clarid)
# The public headers are include/clarid of the source tree, installed as they are: users
# write the same #include lines as the library itself (<clarid/model/message.hpp>) and
# add only the include folder, so no header of theirs can stand in for one of ours.
set(CLARID_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/clarid)

# --- the library ------------------------------------------------------------------------

set_target_properties(clarid_rest PROPERTIES
  OUTPUT_NAME clarid
  EXPORT_NAME rest
  VERSION ${CLARID_ABI_VERSION}
  SOVERSION ${CLARID_SOVERSION})
target_compile_features(clarid_rest PUBLIC cxx_std_23)
target_include_directories(clarid_rest INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# The library is made of object libraries that exist only in this build tree. The
# installed target must not name them: it keeps their usage requirements for the build
# tree only, and hands their own dependencies (Boost, OpenSSL, expat, threads) to the
# users of a static library, who link them themselves.
function(clarid_collect_link_deps target out_var)
  set(found)
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        clarid_collect_link_deps(${lib} nested)
        list(APPEND found ${nested})
      else()
        list(APPEND found ${lib})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

clarid_collect_link_deps(clarid_rest CLARID_PRIVATE_DEPS)
get_target_property(clarid_rest_links clarid_rest INTERFACE_LINK_LIBRARIES)
set(clarid_rest_interface)
foreach(lib IN LISTS clarid_rest_links)
  if(TARGET ${lib})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND clarid_rest_interface $<BUILD_INTERFACE:${lib}>)
      continue()
    endif()
  endif()
  list(APPEND clarid_rest_interface ${lib})
endforeach()
get_target_property(clarid_rest_type clarid_rest TYPE)
if(clarid_rest_type STREQUAL "STATIC_LIBRARY")
  foreach(dep IN LISTS CLARID_PRIVATE_DEPS)
    list(APPEND clarid_rest_interface $<INSTALL_INTERFACE:$<LINK_ONLY:${dep}>>)
  endforeach()
endif()
set_property(TARGET clarid_rest PROPERTY INTERFACE_LINK_LIBRARIES ${clarid_rest_interface})

# An installed program finds an installed shared library below any prefix; /usr needs no
# search path, and Debian's rules forbid one there.
if(clarid_rest_type STREQUAL "SHARED_LIBRARY" AND NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set_target_properties(clarid PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

install(TARGETS clarid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS clarid_rest EXPORT claridTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
# `cmake --install --strip` (make install) strips the program and shared objects; a
# static library it leaves as built, so its debugging sections (nine tenths of it in
# the default build) are taken out here, as Debian strips archives.
if(clarid_rest_type STREQUAL "STATIC_LIBRARY")
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:clarid_rest>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT development)
endif()

# --- public headers ---------------------------------------------------------------------

# From here to the manual page: what building against the library needs.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME development)

# Only include/clarid: the internal/ folders below src/ stay in the source tree.
file(GLOB_RECURSE CLARID_PUBLIC_HEADERS CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/include/clarid/*.hpp)
list(SORT CLARID_PUBLIC_HEADERS)
set(CLARID_UMBRELLA_INCLUDES "")
foreach(header IN LISTS CLARID_PUBLIC_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES include/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dir})
  string(APPEND CLARID_UMBRELLA_INCLUDES "#include <${header}>\n")
endforeach()
configure_file(cmake/clarid.hpp.in ${CMAKE_BINARY_DIR}/packaging/clarid.hpp @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/clarid.hpp DESTINATION ${CLARID_HEADER_DIR})

# --- the CMake package and the pkg-config file -----------------------------------------

# find_dependency() lines for the static library's dependencies, in the package config:
# one per package that names the imported targets (Boost::json -> Boost, component json).
set(CLARID_FIND_DEPENDENCIES "")
if(clarid_rest_type STREQUAL "STATIC_LIBRARY")
  set(packages)
  set(boost_components)
  foreach(dep IN LISTS CLARID_PRIVATE_DEPS)
    string(REGEX REPLACE "::.*$" "" package ${dep})
    if(package STREQUAL "Boost")
      string(REGEX REPLACE "^Boost::" "" component ${dep})
      list(APPEND boost_components ${component})
    else()
      list(APPEND packages ${package})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  foreach(package IN LISTS packages)
    string(APPEND CLARID_FIND_DEPENDENCIES "find_dependency(${package})\n")
  endforeach()
  if(boost_components)
    list(JOIN boost_components " " boost_components)
    # Boost's own package files, which know their release's targets (the FindBoost module
    # of older CMake only guesses them), of any release the build accepts.
    string(APPEND CLARID_FIND_DEPENDENCIES
      "find_dependency(Boost ${CLARID_BOOST_MINIMUM} CONFIG COMPONENTS ${boost_components})\n")
  endif()
endif()

install(EXPORT claridTargets NAMESPACE clarid:: FILE claridTargets.cmake
  DESTINATION ${CLARID_PACKAGE_DIR})
configure_package_config_file(cmake/claridConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/claridConfig.cmake
  INSTALL_DESTINATION ${CLARID_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/claridConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/packaging/claridConfig.cmake
  ${CMAKE_BINARY_DIR}/packaging/claridConfigVersion.cmake
  DESTINATION ${CLARID_PACKAGE_DIR})

# A static library's dependencies are the program's to link, so the plain
# `pkg-config --cflags --libs clarid` names them. A shared library carries its own and
# names none: pkg-config looks up even a private requirement for --cflags, so naming
# expat would fail where its development files are not installed, and an install of
# the shared library has no static one for --static to link.
if(clarid_rest_type STREQUAL "STATIC_LIBRARY")
  set(CLARID_PC_DEPENDENCIES "Requires: expat\nLibs: -L\${libdir} -lclarid -lboost_json -pthread")
else()
  set(CLARID_PC_DEPENDENCIES "Libs: -L\${libdir} -lclarid")
endif()
# The .pc file names the prefix it is installed to, plainly, as Debian's do: pkg-config
# then drops /usr/include and the system's library folder and prints `-lclarid` alone for
# a /usr install. The prefix is the install's (`cmake --install --prefix` may move it from
# the configured one), so the file is written when it is installed; DESTDIR is not part
# of it.
set(CLARID_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(cmake/clarid.pc.in ${CMAKE_BINARY_DIR}/packaging/clarid.pc.in @ONLY)
install(CODE "configure_file(\"${CMAKE_BINARY_DIR}/packaging/clarid.pc.in\"
  \"${CMAKE_BINARY_DIR}/packaging/installed/clarid.pc\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/packaging/installed/clarid.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- manual page and shell completions --------------------------------------------------

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

# Manual pages are kept compressed, as man-db and Debian expect; -n keeps the archive
# free of time stamps so that two builds give the same bytes.
find_program(CLARID_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/clarid.1.gz
  COMMAND ${CLARID_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/docs/clarid.1
          > ${CMAKE_BINARY_DIR}/packaging/clarid.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/clarid.1
  COMMENT "Compressing the manual page")
add_custom_target(clarid_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/clarid.1.gz)
# Built with the program, so that installing after `--target clarid` finds it too.
add_dependencies(clarid clarid_manpage)
install(FILES ${CMAKE_BINARY_DIR}/packaging/clarid.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES completions/clarid.bash RENAME clarid
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# zsh searches share/zsh/site-functions below /usr/local and the prefixes users add to
# fpath; vendor-completions is Debian's folder for the packages' own, below /usr only.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CLARID_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(CLARID_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
install(FILES completions/_clarid DESTINATION ${CLARID_ZSH_COMPLETION_DIR})
install(FILES completions/clarid.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# --- the watcher as a user service, and its desktop hook ---------------------------------

# systemd looks for user units below /usr/lib and /usr/local/lib alike; the unit names
# the program without a folder, which systemd finds in either prefix's bin.
install(FILES data/systemd/clarid-watch.service DESTINATION lib/systemd/user)
install(PROGRAMS examples/hooks/desktop-notify DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/hooks)
