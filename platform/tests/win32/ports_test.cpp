// The port list and the device watch on Windows, against the registry of the
// test's Wine prefix, which maps COM7, COM8, COM9, COM12, COM43 and COM44.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "device_watch.h"
#include "portmap.h"

namespace {

// Keeps the order in which the list was returned, so the tests can both search for names and
// compare positions with std::find.
std::vector<std::string> Names(const std::vector<portmap::PortEntry>& ports) {
  std::vector<std::string> names;
  for (const portmap::PortEntry& p : ports) names.push_back(p.com_name);
  return names;
}

// A value under SERIALCOMM, as a driver enters its port; removed at the end.
class ListedPort {
 public:
  // Creates SERIALCOMM as a volatile key if it is missing, then sets a REG_SZ value whose size
  // includes the terminator. ok_ stays false when either step fails, so Remove then does nothing.
  ListedPort(const char* device, const char* name) : device_(device) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    ok_ = RegSetValueExA(key, device, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                         static_cast<DWORD>(strlen(name) + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~ListedPort() { Remove(); }
  // Deletes the value only when the constructor set it, then clears ok_ so the later destructor
  // call does nothing. The key itself is left in place.
  void Remove() {
    if (!ok_) return;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
      RegDeleteValueA(key, device_.c_str());
      RegCloseKey(key);
    }
    ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  std::string device_;
  bool ok_ = false;
};

TEST(PortList, NamesTheSystemsPortsInNumberOrder) {
  ListedPort long_name("\\Device\\TestLong", "COM100");  // beyond what comwire opens
  ListedPort other("\\Device\\TestOther", "LPT3");
  ASSERT_TRUE(long_name.ok() && other.ok());
  const std::vector<portmap::PortEntry> ports = portmap::ListPorts();
  std::vector<std::string> names = Names(ports);
  for (const char* mapped : {"COM7", "COM8", "COM9", "COM12", "COM43", "COM44"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), mapped), names.end()) << mapped;
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), "COM100"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "LPT3"), names.end());
  // COM9 before COM12: by number, not by text.
  EXPECT_LT(std::find(names.begin(), names.end(), "COM9"), std::find(names.begin(), names.end(), "COM12"));
  // rfind at position 0 is a prefix test: every device name must start with \Device\.
  for (const portmap::PortEntry& p : ports) EXPECT_EQ(p.device.rfind("\\Device\\", 0), 0u) << p.device;
}

TEST(DeviceWatch, ReportsAPortThatComesAndGoes) {
  portmap::DeviceWatch watch;
  ASSERT_TRUE(watch.Start());
  HANDLE changed = static_cast<HANDLE>(watch.Handle());
  // Right after Start, the event must be unsignalled and Collect must find no difference from the
  // list Start took.
  EXPECT_EQ(WaitForSingleObject(changed, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(watch.Collect().empty());

  ListedPort plugged("\\Device\\TestPlugged", "COM61");
  ASSERT_TRUE(plugged.ok());
  // Adding the value fires the armed notification within five seconds. Collect then compares the
  // new list against the one from Start and reports exactly one arrival.
  ASSERT_EQ(WaitForSingleObject(changed, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  std::vector<portmap::DeviceWatch::Change> changes = watch.Collect();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].com_name, "COM61");
  EXPECT_TRUE(changes[0].arrived);
  const std::vector<std::string> names = Names(watch.Ports());
  EXPECT_NE(std::find(names.begin(), names.end(), "COM61"), names.end());

  plugged.Remove();
  // Collect armed the notification again, so the removal signals the same event and comes back as
  // one departure.
  ASSERT_EQ(WaitForSingleObject(changed, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  changes = watch.Collect();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].com_name, "COM61");
  EXPECT_FALSE(changes[0].arrived);
}

}  // namespace
