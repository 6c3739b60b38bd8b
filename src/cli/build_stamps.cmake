# The build stamps of the program, fixed when the build is configured: the release
# version, the revision of the source tree and the build date in UTC. A build date from
# SOURCE_DATE_EPOCH (honoured by string(TIMESTAMP)) makes builds reproducible.
set(CLARID_COMMIT "0000000000000000000000000000000000000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE clarid_git_top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE clarid_git_top_result ERROR_QUIET)
  # Only the revision of this tree counts, not that of a repository around it.
  if(clarid_git_top_result EQUAL 0)
    file(REAL_PATH "${clarid_git_top}" clarid_git_top)
    file(REAL_PATH "${CMAKE_SOURCE_DIR}" clarid_source_dir)
  endif()
  if(clarid_git_top_result EQUAL 0 AND clarid_git_top STREQUAL clarid_source_dir)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE clarid_git_head OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE clarid_git_head_result ERROR_QUIET)
    if(clarid_git_head_result EQUAL 0 AND clarid_git_head MATCHES "^[0-9a-f]+$")
      string(LENGTH "${clarid_git_head}" clarid_git_head_length)
      if(clarid_git_head_length EQUAL 40)
        set(CLARID_COMMIT "${clarid_git_head}")
      endif()
    endif()
  endif()
endif()
string(TIMESTAMP CLARID_BUILD_DATE "%Y-%m-%d-%H:%M:%S" UTC)
set(CLARID_VERSION "${PROJECT_VERSION}")
# The HTTP client names itself in its User-Agent by the same version.
target_compile_definitions(clarid_http PRIVATE CLARID_VERSION="${CLARID_VERSION}")
configure_file(${CMAKE_SOURCE_DIR}/src/cli/build_stamps.hpp.in
               ${CMAKE_BINARY_DIR}/generated/cli/build_stamps.hpp @ONLY)
