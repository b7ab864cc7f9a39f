#include "at_exchange.h"

#include <comwire/comwire.h>

#include <cstdio>
#include <cstring>

#include "host_ui.h"

namespace {

int WaitIntoResponseBuffer() {
  return VatroBT_WaitResponse(AtResponseBuffer, &AtResponseLength, kAtReplyTimeoutSeconds);
}

}  // namespace

int SendAtCommand(const char* command, const char* argument) {
  BuildAtCommandLine(command, argument, true);
  VatroBT_CmdPk(AtCommandBuffer, static_cast<uint32_t>(AtCommandLength));
  const int result = WaitIntoResponseBuffer();
  if (result == 0) {
    char message[kAtBufferSize + 32];
    std::snprintf(message, sizeof message, kAtNoReplyFormat, command != nullptr ? command : "");
    ShowMessageBox(message);
  }
  return result;
}

void SendAtText(const char* command, const char* argument) {
  BuildAtCommandLine(command, argument, false);
  VatroBT_CmdPk(AtCommandBuffer, static_cast<uint32_t>(AtCommandLength));
}

int WaitAtResponse() {
  std::memset(AtResponseBuffer, 0, sizeof AtResponseBuffer);
  AtResponseLength = 0;
  return WaitIntoResponseBuffer();
}

void DelayWithMessages(uint32_t milliseconds) { gComDelay(milliseconds); }
