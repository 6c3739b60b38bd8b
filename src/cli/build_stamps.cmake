# The build stamps of the program, fixed when the build is configured: the release
# version, the revision of the source tree and the build date in UTC. The date changes
# only with the revision, so configuring again (every `make` does) rebuilds nothing: it
# is SOURCE_DATE_EPOCH when set (reproducible builds), else the time of the revision's
# commit, else (outside a git checkout) the time of the build tree's first configure.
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
set(clarid_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(clarid_date_epoch STREQUAL "" AND NOT CLARID_COMMIT MATCHES "^0+$")
  execute_process(COMMAND ${GIT_EXECUTABLE} show -s --format=%ct HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE clarid_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A commit, a checkout or a reset moves HEAD's log, so the next build configures
  # again and takes the new revision.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE clarid_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(file IN ITEMS HEAD logs/HEAD)
    if(EXISTS "${clarid_git_dir}/${file}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${clarid_git_dir}/${file}")
    endif()
  endforeach()
endif()
if(clarid_date_epoch MATCHES "^[0-9]+$")
  # string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
  set(clarid_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${clarid_date_epoch}")
  string(TIMESTAMP CLARID_BUILD_DATE "%Y-%m-%d-%H:%M:%S" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${clarid_saved_epoch}")
else()
  if(NOT CLARID_FIRST_CONFIGURE_DATE)
    string(TIMESTAMP now "%Y-%m-%d-%H:%M:%S" UTC)
    set(CLARID_FIRST_CONFIGURE_DATE "${now}" CACHE INTERNAL "The build date outside git")
  endif()
  set(CLARID_BUILD_DATE "${CLARID_FIRST_CONFIGURE_DATE}")
endif()
set(CLARID_VERSION "${PROJECT_VERSION}")
# The HTTP client names itself in its User-Agent by the same version.
target_compile_definitions(clarid_http PRIVATE CLARID_VERSION="${CLARID_VERSION}")
configure_file(${CMAKE_SOURCE_DIR}/src/cli/build_stamps.hpp.in
               ${CMAKE_BINARY_DIR}/generated/cli/build_stamps.hpp @ONLY)
