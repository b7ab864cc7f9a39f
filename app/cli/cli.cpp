/*
 * Turns one command line into an exit code. ParseArgs reads argv into cli::Args. --help prints the
 * usage text on `out`. A parse error, or a line with no command word, gets one message on `err`
 * and exit code 64. Anything else goes to a cli::Run, whose Dispatch checks the words, runs the
 * command and returns its code. RunCli takes its two streams as parameters, and cli_main passes it
 * the process's stdout and stderr.
 */
#include "cli.h"

#include "cli_args.h"
#include "cli_run.h"

// The text printed for -h and --help. Its exit-status list matches the kExit* constants in cli.h:
// 0 ok, 1 no answer, 2 module error, 3 port or file, 64 usage.
const char kCliUsage[] =
    "Usage: vatrolink-cli COMMAND [ARGUMENTS] [LINE OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  ports                      list the serial ports (COM names and devices)\n"
    "  find-line COMn             find the line settings the module answers at;\n"
    "                             prints them as line options\n"
    "  read COMn [--json]         read the module's settings (settings file lines,\n"
    "                             or one JSON object)\n"
    "  write COMn KEY=value...    write single settings (ATN=Desk ATP=1234 ...): only\n"
    "                             those whose values differ from the module's are\n"
    "                             sent, in Save Setting's order with its pauses and\n"
    "                             reopens; --all sends every setting as Save Setting\n"
    "  write COMn FILE            write the settings of a settings file: every\n"
    "                             setting, as Save Setting; --changed only those\n"
    "                             that differ\n"
    "                             Every value is checked before anything is sent.\n"
    "                             --json: the outcome as one JSON object\n"
    "  factory-reset COMn         factory reset, then 115200 baud, master, VATROHOST2\n"
    "  pair COMa COMb             pair two modules as the Device Pairing page does:\n"
    "                             COMa's module becomes master, COMb's slave, and\n"
    "                             each takes the other's address as its bonded\n"
    "                             address (ATD)\n"
    "  at COMn COMMAND            send one AT command (ATI, ATB?...), print the reply\n"
    "\n"
    "Line options (the port's settings; the module must be listening at them):\n"
    "  --baud RATE                1200 2400 4800 9600 19200 38400 57600 115200\n"
    "                             (default 115200)\n"
    "  --parity none|odd|even     (default none)\n"
    "  --stop 1|2                 stop bits (default 1)\n"
    "  --flow on|off              RTS/CTS flow control (default off)\n"
    "  --line auto                find the line first, as find-line does (instead\n"
    "                             of the four options above)\n"
    "  --slave-baud RATE, --slave-parity P, --slave-stop N, --slave-flow F\n"
    "                             pair only: the line of COMb where it differs\n"
    "                             from COMa's (the options above apply to both);\n"
    "                             after its read each module is reached with the\n"
    "                             flow control it reports\n"
    "\n"
    "  -h, --help                 this text\n"
    "\n"
    "Exit status: 0 done, 1 no answer, 2 the module answered ERROR (or nonsense),\n"
    "3 the port or a file could not be opened or read, 64 bad usage (a bad value\n"
    "included: nothing is sent then).\n";

int RunCli(int argc, char** argv, std::FILE* out, std::FILE* err) {
  const cli::Args args = cli::ParseArgs(argc, argv);
  // Help is tested before the error. "-h --bogus" prints the usage and exits 0. In "--bogus -h",
  // ParseArgs stops at the first bad option, so it never sees -h.
  if (args.help) {
    std::fputs(kCliUsage, out);
    return kExitOk;
  }
  // An empty word list means only options were given, e.g. "vatrolink-cli --baud 9600". The
  // message then reads "no command".
  if (!args.error.empty() || args.words.empty()) {
    std::fprintf(err, "%s: %s (see %s --help)\n", cli::kProgram,
                 args.error.empty() ? "no command" : args.error.c_str(), cli::kProgram);
    return kExitUsage;
  }
  // Run keeps a reference to `args`, so `args` must outlive `run`. Both are locals of this call,
  // and Dispatch returns before either ends.
  cli::Run run(args, out, err);
  return run.Dispatch();
}

int cli_main(int argc, char** argv) { return RunCli(argc, argv, stdout, stderr); }
