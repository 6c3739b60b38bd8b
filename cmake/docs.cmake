# make docs: the API reference rendered by Doxygen (Debian's doxygen) into
# ${CMAKE_BINARY_DIR}/docs/html. Nothing else needs Doxygen, so it is looked up here only.
find_program(CLARID_DOXYGEN doxygen)
configure_file(${CMAKE_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/docs/Doxyfile @ONLY)
if(CLARID_DOXYGEN)
  add_custom_target(docs
    COMMAND ${CLARID_DOXYGEN} ${CMAKE_BINARY_DIR}/docs/Doxyfile
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Rendering the API reference into ${CMAKE_BINARY_DIR}/docs/html"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "make docs needs doxygen (scripts/install-deps.sh)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
