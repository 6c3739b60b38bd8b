# The TLS module: the HTTP client's OpenSSL code in a shared object of its own, which
# the library loads at its first https call (src/restclient/tls/loader.cpp). So a program
# that speaks plain http never maps or relocates OpenSSL, and the module links the
# system's shared OpenSSL: its security updates reach every program without a rebuild.
# Included after install.cmake, whose library folder the installed path follows.

# The trust store's lookup, apart, for the tests and benchmarks that use it directly.
add_library(clarid_tls_objects OBJECT ${CMAKE_SOURCE_DIR}/src/restclient/tls/trust_store.cpp)
target_include_directories(clarid_tls_objects PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(clarid_tls_objects PUBLIC OpenSSL::SSL OpenSSL::Crypto)
set_target_properties(clarid_tls_objects PROPERTIES CXX_VISIBILITY_PRESET hidden)

add_library(clarid_tls MODULE ${CMAKE_SOURCE_DIR}/src/restclient/tls/openssl_module.cpp)
target_link_libraries(clarid_tls PRIVATE clarid_tls_objects)
set_target_properties(clarid_tls PROPERTIES
  OUTPUT_NAME clarid-tls PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(CLARID_STATIC_DEPS)
  # As the program: its own C++ runtime, hidden, so it asks nothing of the program's.
  target_link_options(clarid_tls PRIVATE -static-libstdc++ -static-libgcc
                      -Wl,--exclude-libs,ALL -Wl,--gc-sections)
endif()
add_dependencies(clarid_http clarid_tls)

set(CLARID_TLS_MODULE_BUILD_FOLDER ${CMAKE_BINARY_DIR})
set(CLARID_TLS_MODULE_BUILD_PATH ${CMAKE_BINARY_DIR}/clarid-tls.so)
set(CLARID_TLS_MODULE_INSTALLED_PATH ${CMAKE_INSTALL_FULL_LIBDIR}/clarid/clarid-tls.so)
file(RELATIVE_PATH CLARID_TLS_MODULE_FROM_PROGRAM_FOLDER ${CMAKE_INSTALL_FULL_BINDIR}
     ${CLARID_TLS_MODULE_INSTALLED_PATH})
configure_file(${CMAKE_SOURCE_DIR}/cmake/tls_module_paths.hpp.in
               ${CMAKE_BINARY_DIR}/generated/restclient/tls/module_paths.hpp @ONLY)

install(TARGETS clarid_tls LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/clarid COMPONENT library)
