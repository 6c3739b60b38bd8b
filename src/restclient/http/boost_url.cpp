// Boost.URL compiled with the library instead of linked from Boost's own: one of its
// sources includes <iostream> without using it, and the static object that header
// brings along sets up the standard streams and the C++ locale at every start of every
// program. libstdc++'s guard keeps that header out; <istream> and <ostream> declare all
// that the sources use.
#include <istream>
#include <ostream>
#define _GLIBCXX_IOSTREAM 1
#include <boost/url/src.hpp>
