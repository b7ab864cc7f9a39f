// Reads the symbols a built shared library exports, as a linker would see
// them: its dynamic symbol table, defined entries only, demangled.
#ifndef TEXTCONV_TESTS_DYNAMIC_SYMBOLS_H
#define TEXTCONV_TESTS_DYNAMIC_SYMBOLS_H

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

inline std::set<std::string> exportedSymbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only --format=posix '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    names.insert(status == 0 && plain != nullptr ? std::string(plain) : name);
    std::free(plain);
  }
  if (pclose(pipe) != 0) names.insert("<nm failed>");
  return names;
}

// The names of an export list file: one per line, '#' starts a comment line.
inline std::set<std::string> listedNames(const std::string& file) {
  std::set<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') names.insert(line);
  }
  if (!in.eof()) names.insert("<cannot read " + file + ">");
  return names;
}

#endif
