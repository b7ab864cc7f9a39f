#include "device_watch.h"

#include <windows.h>

#include "port_changes.h"

namespace portmap {
namespace {

// A notification fires once: asks for the next change under the key.
bool Arm(void* key, void* event) {
  return RegNotifyChangeKeyValue(static_cast<HKEY>(key), TRUE,
                                 REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                 static_cast<HANDLE>(event), TRUE) == ERROR_SUCCESS;
}

}  // namespace

DeviceWatch::DeviceWatch() = default;

DeviceWatch::~DeviceWatch() {
  if (key_ != nullptr) RegCloseKey(static_cast<HKEY>(key_));
  if (event_ != nullptr) CloseHandle(static_cast<HANDLE>(event_));
}

bool DeviceWatch::Start() {
  if (event_ != nullptr) return true;
  // SERIALCOMM itself is missing while the machine has no port: watch its
  // parent, which always exists, with its subkeys.
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP", 0, KEY_NOTIFY, &key) != ERROR_SUCCESS) {
    return false;
  }
  // Manual reset: it stays signalled until Collect(), whoever waited on it.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr || !Arm(key, event)) {
    if (event != nullptr) CloseHandle(event);
    RegCloseKey(key);
    return false;
  }
  key_ = key;
  event_ = event;
  ports_ = ListPorts();
  return true;
}

std::vector<DeviceWatch::Change> DeviceWatch::Collect() {
  if (event_ == nullptr) return {};
  // A fired notification is armed again before the list is read, so a change
  // while reading is not missed; one still armed is left as it is.
  if (WaitForSingleObject(static_cast<HANDLE>(event_), 0) == WAIT_OBJECT_0) {
    ResetEvent(static_cast<HANDLE>(event_));
    Arm(key_, event_);
  }
  std::vector<PortEntry> now = ListPorts();
  std::vector<Change> changes = PortChanges(ports_, now);
  ports_ = std::move(now);
  return changes;
}

}  // namespace portmap
