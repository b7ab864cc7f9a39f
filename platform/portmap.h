// Port map: gives the machine's serial devices their COM names.
//
// On Windows the system names the ports: ListPorts() lists the values of
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, and nothing else of this header exists.
//
// On Linux the map is a directory, $XDG_CONFIG_HOME/comwire/ports/ (or
// ~/.config/comwire/ports/ when XDG_CONFIG_HOME is unset or not absolute),
// holding symbolic links named COM<n> that point at serial device nodes. Real
// serial devices (USB serial adapters, ACM devices, RFCOMM devices, UARTs that
// exist) are registered automatically the first time they are seen, with the
// lowest free number, through their stable /dev/serial/by-id path where they
// have one. Pseudo-terminals appear only when linked by hand (or by the
// virtual module).
//
// A link whose device is absent (an unplugged adapter) keeps its number, so
// the adapter gets the same name when it comes back. Removing a link by hand
// frees the number.
//
// Thread safety: every function works on the file system only and keeps no
// state; concurrent registrations (threads or processes) never share a
// number, because a link is created with symlink(2), which fails for a name
// that exists.
#pragma once

#include <string>
#include <vector>

namespace portmap {

struct PortEntry {
  std::string com_name;  // "COM3"
  std::string device;    // what the link points at (Windows: "\Device\Serial2")
};

#if defined(_WIN32)
// The serial ports the system lists, COM1 to COM99, ordered by number.
std::vector<PortEntry> ListPorts();
#else

// The map directory (not created).
std::string MapDirectory();

// Resolves "COM<n>" to the device path its link names (a relative link target
// is taken relative to the map directory). False when there is no such link.
bool Resolve(const std::string& com_name, std::string& device_path);

struct DeviceRoots;

// Registers every real serial device not yet in the map, then lists the map's
// entries whose device exists, ordered by COM number.
std::vector<PortEntry> ListPorts();
std::vector<PortEntry> ListPorts(const DeviceRoots& roots);

// Links `device_path` under the lowest free COM number (creating the map
// directory); returns the name, or "" on failure. A device already in the map
// (any link that leads to the same device node) keeps its name.
std::string Register(const std::string& device_path);

// Removes the link `com_name`. False when there was none.
bool Unregister(const std::string& com_name);

// Where the machine's serial devices are looked for. The defaults are the real
// system paths; tests point them at a directory tree of their own.
struct DeviceRoots {
  std::string sys_class_tty = "/sys/class/tty";
  std::string dev = "/dev";
  std::string serial_by_id = "/dev/serial/by-id";
};

// The real serial devices present under `roots`, each by its stable by-id path
// where it has one, else by its /dev node; sorted by path.
std::vector<std::string> PresentDevices(const DeviceRoots& roots = DeviceRoots());

// Registers every device of PresentDevices(roots) that is not yet in the map.
void RegisterPresentDevices(const DeviceRoots& roots = DeviceRoots());
#endif

}  // namespace portmap
