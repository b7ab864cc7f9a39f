#include "portmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A fake machine: sysfs tty entries, device nodes (plain files) and by-id links.
class FakeMachine {
 public:
  FakeMachine() {
    roots.sys_class_tty = root / "sys/class/tty";
    roots.dev = root / "dev";
    roots.serial_by_id = root / "dev/serial/by-id";
    fs::create_directories(roots.sys_class_tty);
    fs::create_directories(roots.serial_by_id);
  }
  // A tty entry; `has_device` gives it a device link, `uart_type` a serial-core
  // type file (-1: none), `node` a device node in dev/.
  void AddTty(const std::string& name, bool has_device, int uart_type = -1, bool node = true) {
    fs::path sys = fs::path(roots.sys_class_tty) / name;
    fs::create_directories(sys);
    if (has_device) fs::create_directories(sys / "device");
    if (uart_type >= 0) std::ofstream(sys / "type") << uart_type << "\n";
    if (node) std::ofstream(Node(name));
  }
  void AddById(const std::string& id, const std::string& name) {
    fs::create_symlink("../../" + name, fs::path(roots.serial_by_id) / id);
  }
  // A tty entry as sysfs shows it: a link to the device's folder under
  // sys/devices/`parent` (a folder of its own with a device link, or not).
  void AddLinkedTty(const std::string& name, const std::string& parent, bool has_device) {
    fs::path real = fs::path(root / "sys/devices") / parent / name;
    fs::create_directories(real);
    if (has_device) fs::create_directories(real / "device");
    fs::create_symlink(fs::relative(real, fs::path(roots.sys_class_tty)), fs::path(roots.sys_class_tty) / name);
    std::ofstream(Node(name));
  }
  std::string Node(const std::string& name) const { return roots.dev + "/" + name; }
  std::string ById(const std::string& id) const { return roots.serial_by_id + "/" + id; }

  TempDir root;
  portmap::DeviceRoots roots;
};

class PortMapTest : public ::testing::Test {
 protected:
  ScopedConfigHome home;
  FakeMachine machine;
};

TEST(PortMapDirectory, FollowsXdgConfigHomeElseHome) {
  const char* old_xdg = getenv("XDG_CONFIG_HOME");
  std::string saved = old_xdg ? old_xdg : "";
  const char* old_home = getenv("HOME");
  std::string saved_home = old_home ? old_home : "";
  setenv("HOME", "/home/tester", 1);

  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"/tmp/cfg", "/tmp/cfg/comwire/ports"},
      {nullptr, "/home/tester/.config/comwire/ports"},
      {"", "/home/tester/.config/comwire/ports"},
      {"relative/cfg", "/home/tester/.config/comwire/ports"},  // XDG says: ignore
  };
  for (const Case& c : cases) {
    if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1); else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(portmap::MapDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }

  if (old_xdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  if (old_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

TEST_F(PortMapTest, PresentDevicesAreRealSerialLinesByStableName) {
  machine.AddTty("ttyUSB0", true);
  machine.AddById("usb-Maker_Adapter_A1-if00-port0", "ttyUSB0");
  machine.AddTty("ttyACM0", true);                 // no by-id link: by node
  machine.AddTty("ttyS0", true, 4);                // a 16550A UART
  machine.AddTty("ttyS1", true, 0);                // no UART behind it
  machine.AddTty("tty1", false);                   // a console
  machine.AddTty("rfcomm0", false);                // Bluetooth serial link
  machine.AddTty("ttyUSB1", true, -1, false);      // sysfs entry, node gone
  machine.AddLinkedTty("ttyUSB2", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB2/tty", true);
  machine.AddLinkedTty("tty7", "virtual/tty", true);  // virtual: not looked into

  std::vector<std::string> expected = {
      machine.Node("rfcomm0"), machine.Node("ttyACM0"), machine.Node("ttyS0"),
      machine.Node("ttyUSB2"), machine.ById("usb-Maker_Adapter_A1-if00-port0")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(portmap::PresentDevices(machine.roots), expected);
}

TEST_F(PortMapTest, RegisterTakesLowestFreeNumberAndKeepsKnownDevices) {
  machine.AddTty("ttyUSB0", true);
  machine.AddTty("ttyUSB1", true);
  machine.AddTty("ttyUSB2", true);
  machine.AddById("usb-A-port0", "ttyUSB0");

  // COM2 is held by a link to an absent device: its number stays taken.
  fs::create_directories(home.MapDir());
  fs::create_symlink(machine.Node("gone"), home.MapDir() + "/COM2");

  EXPECT_EQ(portmap::Register(machine.ById("usb-A-port0")), "COM1");
  EXPECT_EQ(portmap::Register(machine.Node("ttyUSB1")), "COM3");
  // The same adapter by another path to the same node keeps its name.
  EXPECT_EQ(portmap::Register(machine.Node("ttyUSB0")), "COM1");
  EXPECT_EQ(portmap::Register(machine.Node("missing")), "");

  std::string device;
  ASSERT_TRUE(portmap::Resolve("COM1", device));
  EXPECT_EQ(device, machine.ById("usb-A-port0"));

  ASSERT_TRUE(portmap::Unregister("COM1"));
  EXPECT_FALSE(portmap::Unregister("COM1"));
  EXPECT_FALSE(portmap::Resolve("COM1", device));
  EXPECT_EQ(portmap::Register(machine.Node("ttyUSB2")), "COM1");
}

TEST_F(PortMapTest, ResolveReadsLinksAndRejectsOtherNames) {
  fs::create_directories(home.MapDir());
  fs::create_symlink("/dev/pts/7", home.MapDir() + "/COM4");
  fs::create_symlink("../dev-here", home.MapDir() + "/COM5");
  fs::create_symlink("/dev/pts/8", home.MapDir() + "/COM05");

  struct Case {
    const char* name;
    bool found;
    std::string device;
  } cases[] = {
      {"COM4", true, "/dev/pts/7"},
      {"COM5", true, home.MapDir() + "/../dev-here"},
      {"COM05", false, ""},
      {"COM6", false, ""},
      {"com4", false, ""},
      {"COM", false, ""},
  };
  for (const Case& c : cases) {
    std::string device;
    EXPECT_EQ(portmap::Resolve(c.name, device), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(device, c.device) << c.name;
    }
  }
}

TEST_F(PortMapTest, ListPortsRegistersNewDevicesAndHidesAbsentOnes) {
  machine.AddTty("ttyUSB0", true);
  machine.AddById("usb-A-port0", "ttyUSB0");
  machine.AddTty("ttyACM0", true);
  fs::create_directories(home.MapDir());
  fs::create_symlink("/dev/pts/doesnotexist", home.MapDir() + "/COM1");  // a pty linked by hand, gone

  // Registered in path order: the by-id link sorts before dev/ttyACM0.
  auto ports = portmap::ListPorts(machine.roots);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].com_name, "COM2");
  EXPECT_EQ(ports[0].device, machine.ById("usb-A-port0"));
  EXPECT_EQ(ports[1].com_name, "COM3");
  EXPECT_EQ(ports[1].device, machine.Node("ttyACM0"));

  // Unplugged: hidden but not forgotten; replugged: same name again.
  fs::remove(machine.Node("ttyUSB0"));
  ports = portmap::ListPorts(machine.roots);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].com_name, "COM3");
  std::ofstream(machine.Node("ttyUSB0"));
  ports = portmap::ListPorts(machine.roots);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].com_name, "COM2");
}

}  // namespace
