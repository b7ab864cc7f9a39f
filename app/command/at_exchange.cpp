/*
 * Builds each AT command line in the caller's AtBuffers, hands it to the comwire transport and
 * collects the reply in the same record; SendAtCommand sends and waits in one call, while
 * SendAtText and WaitAtResponse split those steps for exchanges the caller paces itself.
 */
#include "at_exchange.h"

#include <comwire/comwire.h>

#include <cstdio>
#include <cstring>

#include "host_ui.h"

namespace {

int WaitIntoResponseBuffer(AtBuffers& buffers) {
  return VatroBT_WaitResponse(buffers.AtResponseBuffer, &buffers.AtResponseLength, kAtReplyTimeoutSeconds);
}

}  // namespace

int SendAtCommand(AtBuffers& buffers, const char* command, const char* argument) {
  BuildAtCommandLine(buffers, command, argument, true);
  VatroBT_CmdPk(buffers.AtCommandBuffer, static_cast<uint32_t>(buffers.AtCommandLength));
  // No clearing before this wait: BuildAtCommandLine has already zeroed AtResponseBuffer and
  // AtResponseLength.
  const int result = WaitIntoResponseBuffer(buffers);
  if (result == 0) {
    char message[kAtBufferSize + 32];
    std::snprintf(message, sizeof message, kAtNoReplyFormat, command != nullptr ? command : "");
    ShowMessageBox(message);
  }
  return result;
}

void SendAtText(AtBuffers& buffers, const char* command, const char* argument) {
  BuildAtCommandLine(buffers, command, argument, false);
  VatroBT_CmdPk(buffers.AtCommandBuffer, static_cast<uint32_t>(buffers.AtCommandLength));
}

int WaitAtResponse(AtBuffers& buffers) {
  // Cleared here because no build precedes this wait, so the buffer would otherwise still hold
  // text of an earlier reply.
  std::memset(buffers.AtResponseBuffer, 0, sizeof buffers.AtResponseBuffer);
  buffers.AtResponseLength = 0;
  return WaitIntoResponseBuffer(buffers);
}

void DelayWithMessages(uint32_t milliseconds) { gComDelay(milliseconds); }
