#include "port_state.h"

#include <cstring>

#include "comwire.h"

int OpenLine(OpenAttempt& attempt, const PortLineSettings& line) {
  attempt.hadNoPort = line.portName[0] == '\0';
  if (attempt.hadNoPort) return 0;
  std::memcpy(attempt.triedPort, line.portName, sizeof attempt.triedPort);
  attempt.triedPort[sizeof attempt.triedPort - 1] = '\0';
  const int opened = gComOpen(line.portName, line.dataBits, line.parity, line.stopBits,
                              line.baudRate, line.flowFlags);
  if (opened != 0) std::memcpy(attempt.openedPort, line.portName, sizeof attempt.openedPort);
  attempt.openedPort[sizeof attempt.openedPort - 1] = '\0';
  return opened;
}
