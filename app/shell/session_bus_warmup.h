#pragma once
// Connects to the desktop's session bus on a thread of its own while the
// main window is built.
//
// The toolkit's accessibility layer connects to the session bus when the
// first control is made, and where no bus is announced it first tries to
// launch one: a wait of milliseconds on the window's thread. The connection
// is shared by the whole program and made once, so when the window's first
// control asks for it, it is there (or known to be missing). Where the
// toolkit has no bus support this does nothing.
#include <thread>

class SessionBusWarmup {
 public:
  SessionBusWarmup();  // needs the application object
  ~SessionBusWarmup();
  SessionBusWarmup(const SessionBusWarmup&) = delete;
  SessionBusWarmup& operator=(const SessionBusWarmup&) = delete;

 private:
  std::thread thread_;
};
