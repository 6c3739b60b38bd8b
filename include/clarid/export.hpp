/// @file
/// The mark of what the library exports, and the check that the program is compiled as
/// C++23. Its objects are compiled with hidden visibility, so a shared libclarid exports
/// the names marked CLARID_EXPORT and nothing of Boost, OpenSSL or expat that its code
/// instantiates.
#pragma once

// Every header of the API includes this one before it uses anything of C++23
// (std::expected above all), so an older standard meets one clear error here instead of
// a template error deep inside a header; the missing include after it ends the compile.
#if __cplusplus <= 202002L
#error "clarid needs C++23: compile with -std=c++23 (the CMake target clarid::rest sets it)"
#include <compile-clarid-with--std=c++23>
#endif

/// Marks a class or function of the API for export from the shared library. Default
/// visibility costs nothing in a static library, so the mark is the same there.
#if defined(__GNUC__) || defined(__clang__)
#define CLARID_EXPORT __attribute__((visibility("default")))
#else
#define CLARID_EXPORT
#endif
