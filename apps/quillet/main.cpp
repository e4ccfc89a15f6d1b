// quillet: the command-line container. For now it reads an HTML document (UTF-8) and
// writes it back through the text layer; it grows into a full container of the control.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/text/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillet FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "quillet: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::u16string html = quillet::text::FromUtf8(bytes);
  std::cout << quillet::text::ToUtf8(html);
  return std::cout.good() ? 0 : 1;
}
