// A virtual module for end-to-end runs of the real program: registers COM
// <name> at the program's default line (115200 baud, no flow control), prints
// "ready", then every command line it receives, one per line, as it arrives.
// Ends on SIGTERM or SIGINT. A second argument gives the module its own
// address, for runs with two modules.
//
//   e2e_module COM7 [00-1A-7D-DA-71-24]
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "virtual_module.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: e2e_module COM<n> [address]\n");
    return 2;
  }
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);  // before the module's thread starts

  vmod::Options options;
  options.com_name = argv[1];
  if (argc == 3) options.address = argv[2];
  options.initial.ATL = '5';
  options.initial.ATC = '0';
  vmod::VirtualModule module;
  if (!module.Start(options)) {
    std::fprintf(stderr, "e2e_module: %s\n", module.Error().c_str());
    return 1;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("ready\n");

  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    stop = true;
  });
  std::size_t printed = 0;
  while (!stop) {
    // Woken by every change of the transcript; the bound only lets the loop
    // see the stop flag.
    module.WaitFor([&](const vmod::Transcript& t) { return t.commands.size() > printed; },
                   std::chrono::milliseconds(250));
    const vmod::Transcript t = module.GetTranscript();
    for (; printed < t.commands.size(); ++printed) std::printf("%s\n", t.commands[printed].line.c_str());
  }
  waiter.join();
  module.Stop();
  return 0;
}
