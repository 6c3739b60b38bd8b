/// @file
/// The mark of what the library exports. Its objects are compiled with hidden
/// visibility, so a shared libclarid exports the names marked CLARID_EXPORT and nothing
/// of Boost, OpenSSL or expat that its code instantiates.
#pragma once

/// Marks a class or function of the API for export from the shared library. Default
/// visibility costs nothing in a static library, so the mark is the same there.
#if defined(__GNUC__) || defined(__clang__)
#define CLARID_EXPORT __attribute__((visibility("default")))
#else
#define CLARID_EXPORT
#endif
