// Port behaviour that only Windows shows: open errors with the system's
// error codes, the modem lines, names above COM9, a port held elsewhere.
#include "port_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wine lets a second open of a port through where Windows refuses it.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Each way an open fails keeps its reason, the system's error code and the
// device path it tried; the next good open clears it.
TEST_F(PortTest, FailedOpenKeepsItsReason) {
  struct Case {
    const char* what;
    const char* name;
    uint32_t baud;
    int reason;
    int os_error;
    const char* device;
    // Where Wine differs: a mapped port whose device is missing opens, as
    // something that is no serial line.
    int wine_reason = -1;
    int wine_os_error = -1;
  } cases[] = {
      {"bad name", "LPT1", 9600, GCOM_OPEN_BAD_NAME, 0, ""},
      {"not a port of this machine", "COM42", 9600, GCOM_OPEN_NO_SUCH_PORT, ERROR_FILE_NOT_FOUND, ""},
      {"listed port without its device", "COM43", 9600, GCOM_OPEN_NO_DEVICE, ERROR_FILE_NOT_FOUND, "\\\\.\\COM43",
       GCOM_OPEN_NOT_A_TERMINAL, ERROR_INVALID_FUNCTION},
      {"a file behind the name", "COM44", 9600, GCOM_OPEN_NOT_A_TERMINAL, ERROR_INVALID_HANDLE, "\\\\.\\COM44"},
      {"baud 0", "COM7", 0, GCOM_OPEN_BAD_SETTINGS, 0, ""},
      {"good open clears it", "COM7", 9600, GCOM_OPEN_OK, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int reason = UnderWine() && c.wine_reason >= 0 ? c.wine_reason : c.reason;
    const int os_error = UnderWine() && c.wine_os_error >= 0 ? c.wine_os_error : c.os_error;
    gComOpenError e{};
    EXPECT_EQ(gComOpen(c.name, 8, 0, 0, c.baud, 0), reason == GCOM_OPEN_OK ? 1 : 0);
    EXPECT_EQ(gComLastOpenError(&e), reason);
    EXPECT_EQ(e.reason, reason);
    EXPECT_EQ(e.os_error, os_error);
    EXPECT_STREQ(e.device, c.device);
    gComClose();
  }
}

TEST_F(PortTest, PortHeldElsewhereIsBusy) {
  if (UnderWine()) GTEST_SKIP() << "Wine opens a port twice";
  HANDLE holder = CreateFileA("COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(), 0);
  gComOpenError e{};
  EXPECT_EQ(gComLastOpenError(&e), GCOM_OPEN_BUSY);
  EXPECT_EQ(e.os_error, ERROR_ACCESS_DENIED);
  CloseHandle(holder);
  EXPECT_EQ(Open(), 1);
}

// DTR is held on; RTS follows flow bit 2, and a line opened with RTS off
// raises it once the first write has gone out.
TEST_F(PortTest, ModemLinesFollowTheFlowFlags) {
  struct Case {
    uint8_t flow;
    int rts_at_open;
  } cases[] = {{0, 0}, {6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flow));
    ASSERT_EQ(Open("COM7", c.flow), 1);
    EXPECT_EQ(module.Lines().dtr, 1);
    EXPECT_EQ(module.Lines().rts, c.rts_at_open);
    ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("AT\r"), 3), 1);
    EXPECT_EQ(module.Receive(3), "AT\r");
    EXPECT_TRUE(WaitUntil([&] { return module.Lines().rts == 1; }));
    gComClose();
  }
}

// COM10 and up are opened as "\\.\COM12": the bare name would not reach them.
TEST_F(PortTest, PortsAboveNineOpenThroughTheDeviceNamespace) {
  PtyModule high("COM12");
  ASSERT_TRUE(high.ok());
  ASSERT_EQ(Open("COM12"), 1);
  ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("ATI\r"), 4), 1);
  EXPECT_EQ(high.Receive(4), "ATI\r");
  high.Send("OK\r\n");
  EXPECT_EQ(ReadAll(4), "OK\r\n");
}

// A write that CTS holds past its time-out (a second plus 19200/baud ms per
// byte) is dropped: when CTS comes up the module gets the next command, not
// the stale one. CTS stays low half a second past the stale write's
// time-out, which the next write's own time-out outlasts; so a missing
// per-byte allowance at 1200 baud loses the next write too.
TEST_F(PortTest, WriteHeldByCtsPastItsTimeOutIsDropped) {
  struct Case {
    uint32_t baud;
    uint32_t stale_size;
  } cases[] = {{9600, 10}, {1200, 60}};
  auto write = [](const std::string& bytes) {
    return gComWrite(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    ASSERT_EQ(Open("COM7", 6, c.baud), 1);
    ASSERT_TRUE(module.Line().cts_flow);
    const uint32_t stale_time_out = 1000 + 19200 / c.baud * c.stale_size;
    ASSERT_TRUE(module.HoldCts(stale_time_out + 500));
    if (UnderWine()) {  // the shim reports the held line (Wine opens a port twice)
      HANDLE second = CreateFileA("COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      DWORD status = MS_CTS_ON;
      EXPECT_TRUE(GetCommModemStatus(second, &status));
      EXPECT_EQ(status & MS_CTS_ON, 0u);
      CloseHandle(second);
    }
    const std::string stale = "ATN=" + std::string(c.stale_size - 5, 'S') + "\r";
    const std::string next = "AT\r";
    ASSERT_EQ(write(stale), 1);
    ASSERT_TRUE(WaitUntil([&] { return write(next) == 1; }));  // once the first is under way
    EXPECT_EQ(module.Receive(next.size(), static_cast<int>(stale_time_out) + 3000), next);
    gComClose();
  }
}

}  // namespace
