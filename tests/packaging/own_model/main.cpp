// Uses its own model/message.hpp and the library's record of the same name side by side.
#include <iostream>

#include "model/message.hpp"

#include <clarid/clarid.hpp>

int main() {
  own::Message mine{.subject = "own"};
  clarid::model::Message theirs;
  theirs.Message = "library";
  std::cout << mine.subject << " " << theirs.Message << "\n";
  return 0;
}
