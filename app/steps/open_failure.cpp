/*
 * Turns an OpenFailure into one sentence for the user. A missing port name is reported first;
 * otherwise a switch on comwire's reason picks the wording. The device text falls back to a
 * generic noun when the library recorded none. Reasons not handled here get the library's own
 * text, capitalised.
 */
#include "open_failure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "comwire.h"
#include "port_state.h"

namespace {

// The user the fix is for, by the login name the session gives.
const char* UserName() {
  // USER is tried before LOGNAME, and empty values are skipped. With neither set, the literal
  // "$USER" goes into the command, which a shell still expands.
  for (const char* variable : {"USER", "LOGNAME"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && name[0] != '\0') return name;
  }
  return "$USER";
}

}  // namespace

void DescribeOpenFailure(const OpenFailure& failure, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  // The output is emptied first, so every return, GCOM_OPEN_OK included, leaves a terminated
  // string.
  out[0] = '\0';
  if (failure.noPort) {
    std::snprintf(out, size, "No port is chosen.");
    return;
  }
  const gComOpenError& e = failure.error;
  const char* device = e.device[0] != '\0' ? e.device : "The device";
  switch (e.reason) {
    case GCOM_OPEN_OK:
      return;
    case GCOM_OPEN_NO_PERMISSION:
      // The group is named only when the library reported one. It appears twice: as the device's
      // owner and inside the usermod command.
      if (e.device_group[0] != '\0') {
        std::snprintf(out, size,
                      "No permission to use %s. It belongs to the group \"%s\": make your user a member "
                      "(sudo usermod -aG %s %s), then log out and log in again.",
                      device, e.device_group, e.device_group, UserName());
      } else {
        std::snprintf(out, size, "No permission to use %s.", device);
      }
      return;
    case GCOM_OPEN_BUSY:
      // A positive pid means a holding process was identified; its name may still be empty.
      if (e.holder_pid > 0) {
        std::snprintf(out, size, "%s is in use by %s (process %d). Close that program or choose another port.",
                      device, e.holder_name[0] != '\0' ? e.holder_name : "another program", int(e.holder_pid));
      } else {
        std::snprintf(out, size, "%s is in use by another program. Close it or choose another port.", device);
      }
      return;
    case GCOM_OPEN_NO_DEVICE:
      std::snprintf(out, size, "%s is not there: the device was unplugged or switched off.", device);
      return;
    case GCOM_OPEN_NO_SUCH_PORT:
      // The port's name went from the list of ports with its device.
      std::snprintf(out, size, "%s is not there: the device was unplugged or switched off.",
                    failure.port[0] != '\0' ? failure.port : "The port");
      return;
    case GCOM_OPEN_NOT_A_TERMINAL:
      std::snprintf(out, size, "%s is not a serial device.", device);
      return;
    case GCOM_OPEN_SYSTEM:
      std::snprintf(out, size, "The system refused the port: %s.", std::strerror(e.os_error));
      return;
    default:
      // The library's own words, as a sentence.
      std::snprintf(out, size, "%s.", gComOpenErrorText(e.reason));
      // Only an ASCII lowercase first letter is raised: "abc." becomes "Abc.".
      if (out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
      return;
  }
}
