/*
 * Opens the library port with a line record. The port name is recorded in the attempt on success;
 * on failure comwire's error is recorded in the failure.
 */
#include "port_state.h"

#include <cstring>

#include "comwire.h"

int OpenLine(OpenAttempt& attempt, const PortLineSettings& line, OpenFailure* failure) {
  OpenFailure why{};
  std::memcpy(why.port, line.portName, sizeof why.port);
  // The copy is terminated by force, so a name filling all six bytes still ends in '\0'.
  why.port[sizeof why.port - 1] = '\0';
  why.noPort = line.portName[0] == '\0';
  int opened = 0;
  if (!why.noPort) {
    opened = gComOpen(line.portName, line.dataBits, line.parity, line.stopBits, line.baudRate, line.flowFlags);
    if (opened != 0) std::memcpy(attempt.openedPort, why.port, sizeof attempt.openedPort);
    if (opened == 0) gComLastOpenError(&why.error);
  }
  // On success the caller's record is reset to zero, so it names no failure.
  if (failure != nullptr) *failure = opened != 0 ? OpenFailure{} : why;
  return opened;
}
