// modsim: runs virtual modules until SIGINT or SIGTERM, then removes their
// COM links.
//
//   modsim [--port COM5|auto[,NAME[,ADDRESS]]]... [--baud RATE|CODE] [--flow on|off]
//          [--stop 1|2] [--parity none|odd|even] [--remote ADDRESS,NAME]...
//          [--no-remotes] [--name NAME] [--transcript]
//   modsim --help    prints this usage to standard output
//
// Each --port starts one module (none: one module with the lowest free name),
// optionally with its own name (else --name's, else the factory name) and
// address (else the next free default). The modules share one radio. The
// line options set the modules' own serial settings (default: factory, 19200
// baud with flow control). Prints "COM5 /dev/pts/3 00-1A-7D-DA-71-13" per
// module, then "ready"; with --transcript then every command line a module
// receives, as "COM5 ATI1", as it arrives.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "virtual_module.h"

namespace {

constexpr char kUsage[] =
    "usage: modsim [--port COM<n>|auto[,NAME[,ADDRESS]]]... [--baud RATE|CODE]\n"
    "              [--flow on|off] [--stop 1|2] [--parity none|odd|even]\n"
    "              [--remote ADDRESS,NAME]... [--no-remotes] [--name NAME]\n"
    "              [--transcript]\n";

int Usage(const char* why) {
  std::fprintf(stderr, "modsim: %s\n%s", why, kUsage);
  return 2;
}

bool GoodName(const std::string& name) {
  return !name.empty() && name.size() <= 31 && name.find(',') == std::string::npos;
}

// One --port: its COM name ("" for auto), and its own name and address ("":
// the common ones).
struct Port {
  std::string com;
  std::string name;
  std::string address;
};

bool ParsePort(const std::string& v, Port& port) {
  std::size_t c1 = v.find(',');
  std::size_t c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
  std::string com = v.substr(0, c1);
  port.com = com == "auto" ? std::string() : com;
  if (c1 != std::string::npos) port.name = v.substr(c1 + 1, c2 - c1 - 1);
  if (c2 != std::string::npos) port.address = v.substr(c2 + 1);
  if (c1 != std::string::npos && !port.name.empty() && !GoodName(port.name)) return false;
  return !com.empty() && port.address.find(',') == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Port> ports;
  vmod::Options opt;
  bool own_remotes = false;
  bool transcript = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--transcript") {
      transcript = true;
      continue;
    }
    if (a == "--no-remotes") {
      opt.remotes.clear();
      own_remotes = true;
      continue;
    }
    if (!value(v)) return Usage(("missing value or unknown option: " + a).c_str());
    if (a == "--port") {
      Port port;
      if (!ParsePort(v, port)) return Usage(("bad port: " + v).c_str());
      ports.push_back(port);
    } else if (a == "--baud") {
      // A rate (115200) or the module's one-character code for it (5).
      char code = v.size() == 1 && vmod::BaudOfCode(v[0])
                      ? v[0]
                      : vmod::CodeOfBaud(static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10)));
      if (!code) return Usage(("no such baud rate: " + v).c_str());
      opt.initial.ATL = code;
    } else if (a == "--flow" && (v == "on" || v == "off")) {
      opt.initial.ATC = v == "on" ? '1' : '0';
    } else if (a == "--stop" && (v == "1" || v == "2")) {
      opt.initial.ATK = v == "1" ? '0' : '1';
    } else if (a == "--parity" && (v == "none" || v == "odd" || v == "even")) {
      opt.initial.ATM = v == "none" ? '0' : v == "odd" ? '1' : '2';
    } else if (a == "--name" && GoodName(v)) {
      opt.initial.ATN = v;
    } else if (a == "--remote" && v.find(',') != std::string::npos) {
      if (!own_remotes) opt.remotes.clear();
      own_remotes = true;
      opt.remotes.push_back({v.substr(0, v.find(',')), v.substr(v.find(',') + 1)});
    } else {
      return Usage(("bad option: " + a + " " + v).c_str());
    }
  }
  if (ports.empty()) ports.push_back(Port());

  // Signals are taken with sigwait; block them before any module thread starts.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  std::vector<std::unique_ptr<vmod::VirtualModule>> modules;
  for (const Port& p : ports) {
    vmod::Options o = opt;
    o.com_name = p.com;
    if (!p.name.empty()) o.initial.ATN = p.name;
    o.address = p.address;
    auto m = std::make_unique<vmod::VirtualModule>();
    if (!m->Start(o)) {
      std::fprintf(stderr, "modsim: %s: %s\n", p.com.empty() ? "auto" : p.com.c_str(),
                   m->Error().c_str());
      return 1;  // the started ones stop (and unlink) as `modules` goes
    }
    std::printf("%s %s %s\n", m->ComName().c_str(), m->SlavePath().c_str(),
                m->CurrentSettings().ATB.c_str());
    modules.push_back(std::move(m));
  }
  std::printf("ready\n");
  std::fflush(stdout);

  // One printer per module; each line is one write, so lines never mix.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::atomic<bool> stop{false};
  std::vector<std::thread> printers;
  if (transcript) {
    for (auto& m : modules) {
      printers.emplace_back([&stop, module = m.get()] {
        std::size_t printed = 0;
        while (!stop) {
          // Woken by every change of the transcript; the bound only lets the
          // loop see the stop flag.
          module->WaitFor([&](const vmod::Transcript& t) { return t.commands.size() > printed; },
                          std::chrono::milliseconds(250));
          const vmod::Transcript t = module->GetTranscript();
          for (; printed < t.commands.size(); ++printed) {
            std::printf("%s %s\n", module->ComName().c_str(), t.commands[printed].line.c_str());
          }
        }
      });
    }
  }

  int sig = 0;
  sigwait(&set, &sig);
  stop = true;
  for (std::thread& p : printers) p.join();
  for (auto& m : modules) m->Stop();
  return 0;
}
