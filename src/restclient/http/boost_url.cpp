// Boost.URL compiled with the library instead of linked from Boost's own: one of its
// sources includes <iostream> without using it, and the static object that header
// brings along sets up the standard streams and the C++ locale at every start of every
// program. libstdc++'s guard keeps that header out; <istream> and <ostream> declare all
// that the sources use.
//
// Compiled as Boost's own release build of the library is, without its internal debug
// assertions: in 1.81 one of them (path_segments, reached while parsing "ht:" followed by
// a control character) fires on input that the parser then handles, and a checked build
// of ours must not abort where the released library goes on.
#define BOOST_DISABLE_ASSERTS 1
#include <istream>
#include <ostream>
#define _GLIBCXX_IOSTREAM 1
#include <boost/url/src.hpp>
