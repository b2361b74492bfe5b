// layers-check: reports every include of a product file that reaches a higher layer.
//
//   layers-check ROOT [TABLE]   checks the tree below ROOT against TABLE (ROOT/layers.txt)
#include <iostream>
#include <string>
#include <vector>

#include "layers.h"

int main(int argc, char** argv) {
  return layers::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
