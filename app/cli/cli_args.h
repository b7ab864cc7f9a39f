// The command line of vatrolink-cli read into words and options. Bad usage
// is reported in `error`, before anything is opened.
#pragma once

#include <string>
#include <vector>

#include "port_state.h"

namespace cli {

struct Args {
  std::vector<std::string> words;  // command and its arguments
  PortLineSettings line{};
  PortLineSettings slave_line{};  // pair: the second module's line
  bool slave_options = false;     // a --slave-* option was given
  bool line_options = false;      // --baud, --parity, --stop or --flow was given
  bool line_auto = false;         // --line auto
  bool json = false;
  bool all = false;      // write: every setting
  bool changed = false;  // write: only the settings that differ
  bool help = false;
  std::string error;  // set on bad usage
};

Args ParseArgs(int argc, char** argv);

}  // namespace cli
