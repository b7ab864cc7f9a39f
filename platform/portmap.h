// Port map: gives the machine's serial devices their COM names.
//
// The map is a directory, $XDG_CONFIG_HOME/comwire/ports/ (or
// ~/.config/comwire/ports/ when XDG_CONFIG_HOME is unset), holding symbolic
// links named COM<n> that point at serial device nodes. Real serial devices
// (USB serial adapters, ACM devices, RFCOMM devices, UARTs that exist) are
// registered automatically the first time they are seen, with the lowest free
// number, through their stable /dev/serial/by-id path where they have one.
// Pseudo-terminals appear only when linked by hand (or by the virtual module).
#pragma once

#include <string>
#include <vector>

namespace portmap {

struct PortEntry {
  std::string com_name;  // "COM3"
  std::string device;    // what the link points at
};

// The map directory (not created).
std::string MapDirectory();

// Resolves "COM<n>" to the device path its link names. False when there is no
// such link.
bool Resolve(const std::string& com_name, std::string& device_path);

// Registers every real serial device not yet in the map, then lists the map's
// entries whose device exists, in no particular order.
std::vector<PortEntry> ListPorts();

// Links `device_path` under the lowest free COM number (creating the map
// directory); returns the name, or "" on failure. A device already in the map
// keeps its name.
std::string Register(const std::string& device_path);

// Removes the link `com_name`. False when there was none.
bool Unregister(const std::string& com_name);

}  // namespace portmap
