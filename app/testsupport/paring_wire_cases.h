// What two modules receive when the first is opened as master, the second as
// slave, and the two are paired: the Device Pairing page's transcripts, which
// vatrolink-cli's pair must send the same. The modules hold their group's role
// already (master ATR '0', slave ATR '1') and the addresses 00-1A-7D-DA-71-13
// (master) and 00-1A-7D-DA-71-24 (slave).
#pragma once

#include <string>
#include <vector>

namespace paringwire {

using Wire = std::vector<std::string>;

struct PairWireCase {
  const char* name;
  char master_atq, slave_atq;  // '1': the module keeps silent
  char master_atc, slave_atc;  // the module's flow control, and its line's
  Wire master_open, slave_open;
  Wire master_pair, slave_pair;
};

// Each module gets the other's address inside its quiet-mode bracket, also
// when the two use different flow control.
inline const std::vector<PairWireCase>& PairWireCases() {
  static const std::vector<PairWireCase> cases = {
      {"responses on", '0', '0', '0', '0',
       {"ATI1", "ATB?"}, {"ATI1", "ATB?"},
       {"ATD=001A7DDA7124"}, {"ATD=001A7DDA7113"}},
      {"silent master", '1', '0', '0', '0',
       {"ATI1", "ATQ0", "ATB?", "ATQ1"}, {"ATI1", "ATB?"},
       {"ATQ0", "ATD=001A7DDA7124", "ATQ1"}, {"ATD=001A7DDA7113"}},
      {"silent slave, flow control differs", '0', '1', '0', '1',
       {"ATI1", "ATB?"}, {"ATI1", "ATQ0", "ATB?", "ATQ1"},
       {"ATD=001A7DDA7124"}, {"ATQ0", "ATD=001A7DDA7113", "ATQ1"}},
      {"master with flow control", '1', '1', '1', '0',
       {"ATI1", "ATQ0", "ATB?", "ATQ1"}, {"ATI1", "ATQ0", "ATB?", "ATQ1"},
       {"ATQ0", "ATD=001A7DDA7124", "ATQ1"}, {"ATQ0", "ATD=001A7DDA7113", "ATQ1"}},
  };
  return cases;
}

}  // namespace paringwire
