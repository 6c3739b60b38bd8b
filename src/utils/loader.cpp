#include "utils/loader.hpp"

namespace clarid::detail {

// Every piece is flushed at once: the spinner is drawn in place, without line feeds.
void PrintSpinnerFrame(Io& io, std::string_view label, std::string_view frame) {
  io.out << '\r' << label << "\x1b[m " << frame << ' ';
  io.out.flush();
}

void PrintOutcome(Io& io, std::string_view label, const ErrorValue* error) {
  if (error == nullptr) {
    io.out << '\r' << label << " -> Success!\n";
  } else {
    io.out << '\r' << label << " -> Failed\n"
           << "Error: " << error->Error() << '\n';
  }
  io.out.flush();
}

}  // namespace clarid::detail
