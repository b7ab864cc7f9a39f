// Calls into comwire: no port is open in a fresh process, and a name that is
// not a COM name is refused.
#include <comwire.h>

#include <cstdio>

int main() {
  const int status = gComStatus();
  const int opened = gComOpen("tty0", 8, 0, 0, 9600, 0);
  std::printf("comwire status %d open %d\n", status, opened);
  return status == 0 && opened == 0 ? 0 : 1;
}
