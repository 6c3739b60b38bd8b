# The hardening that Debian's tools check, on in every build of the project: position-
# independent executables, read-only relocations resolved at start (full RELRO: the
# tables an overflow could redirect are read-only before main runs), the strong stack
# protector, control-flow and stack-clash protection, and glibc's checked string and
# memory functions. Included from the top-level CMakeLists.txt before any target exists.
include(CheckPIESupported)
# With CMAKE_POSITION_INDEPENDENT_CODE on, executables then link with -pie as well.
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong)
# Where the compiler has them (x86 for the first): indirect jumps only to marked
# targets, and large stack frames probed page by page so none jumps a guard page.
include(CheckCXXCompilerFlag)
foreach(flag IN ITEMS -fcf-protection -fstack-clash-protection)
  string(MAKE_C_IDENTIFIER "CLARID_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# _FORTIFY_SOURCE needs optimisation, so not in Debug; nor in the sanitizer and fuzz
# builds (Checked), whose own checks replace these functions. Some compilers define it
# already: it is set anew, unless the flags given to CMake choose a level themselves.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
