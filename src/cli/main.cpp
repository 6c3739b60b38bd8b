#include <iostream>

int main() {
  std::cout << "clarid\n";
  return 0;
}
