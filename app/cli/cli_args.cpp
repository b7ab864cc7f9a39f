/*
 * Reads argv into Args: help and output flags, the line settings and the command words. The line
 * starts at 115200 baud, 8 data bits, no parity, one stop bit and no flow control. Each option is
 * checked as it is read, and the first bad one stops the parse with `error` set. --slave-* values
 * are checked on a scratch copy of the line and kept aside. After the loop they are applied over a
 * copy of the final line.
 */
#include "cli_args.h"

#include <utility>

#include "line_options.h"

namespace cli {

Args ParseArgs(int argc, char** argv) {
  Args args;
  args.line.dataBits = 8;
  args.line.baudRate = 115200;
  args.line.parity = 0;
  args.line.stopBits = kStopOne;
  args.line.flowFlags = kFlowNone;
  // The --slave-* options go over the others, whatever their order.
  std::vector<std::pair<std::string, std::string>> slave_options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-h" || word == "--help") {
      args.help = true;
      continue;
    }
    if (word == "--json" || word == "--all" || word == "--changed") {
      (word == "--json" ? args.json : word == "--all" ? args.all : args.changed) = true;
      continue;
    }
    if (word == "--line") {
      if (i + 1 >= argc || std::string(argv[i + 1]) != "auto") {
        args.error = "--line takes auto (or give --baud, --parity, --stop and --flow)";
        return args;
      }
      ++i;
      args.line_auto = true;
      continue;
    }
    const bool slave = word.compare(0, 8, "--slave-") == 0;
    const std::string option = slave ? "--" + word.substr(8) : word;
    if (IsLineOption(option)) {
      if (i + 1 >= argc) {
        args.error = word + " needs a value";
        return args;
      }
      const std::string value = argv[++i];
      PortLineSettings checked = args.line;
      args.error = ApplyLineOption(option, value, slave ? checked : args.line);
      if (!args.error.empty()) return args;
      if (slave) slave_options.emplace_back(option, value);
      if (!slave) args.line_options = true;
      continue;
    }
    if (word.size() > 1 && word[0] == '-') {
      args.error = "unknown option " + word;
      return args;
    }
    args.words.push_back(word);
  }
  args.slave_line = args.line;
  // slave_line starts as a copy of the finished master line, so any field no --slave-* option set
  // follows the master's.
  for (const auto& [option, value] : slave_options) ApplyLineOption(option, value, args.slave_line);
  args.slave_options = !slave_options.empty();
  return args;
}

}  // namespace cli
