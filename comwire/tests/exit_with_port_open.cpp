// A program that ends with the port still open: it must end, and with its
// own exit status (the library closes the port, or leaves it to the system
// where the system has ended the worker threads already). The test runs it
// with a time limit.
#include <cstdio>

#include "comwire.h"
#include "line_module.h"

int main() {
  [[maybe_unused]] ScopedConfigHome home;  // the port map of this run (Linux)
  PtyModule module("COM7");
  if (!module.ok()) return 2;
  if (gComOpen("COM7", 8, 0, 0, 9600, 0) != 1) return 3;
  std::puts("leaving with COM7 open");
  return 0;
}
