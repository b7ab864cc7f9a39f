#include "settings_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module_settings.h"

namespace {

// A record with every field set, so that any stray write shows.
ModuleSettings Baseline() {
  ModuleSettings r{};
  std::strcpy(r.ATB, "001A7DDA7113");
  std::strcpy(r.ATD, "00AABBCCDDEE");
  std::strcpy(r.ATG, "00000");
  std::strcpy(r.ATN, "Old Module Name");
  std::strcpy(r.ATP, "1234");
  r.ATC = r.ATE = r.ATH = r.ATK = r.ATL = r.ATM = 'z';
  r.ATO = r.ATQ = r.ATR = r.ATS = r.ATX = 'z';
  return r;
}

struct DumpCase {
  std::string line;
  void (*expect)(ModuleSettings&);  // applies the expected change to a baseline
};

TEST(SettingsDumpTest, StoresOnlyTheFieldOfTheLine) {
  const std::vector<DumpCase> cases = {
      {"ATC=1,Flow Control", [](ModuleSettings& r) { r.ATC = '1'; }},
      {"ATC=10,more", [](ModuleSettings& r) { r.ATC = '1'; }},
      {"ATX 0,whatever sits at index 3", [](ModuleSettings& r) { r.ATX = '0'; }},
      {"ATL=*,baud", [](ModuleSettings& r) { r.ATL = '*'; }},
      {"ATS,0", [](ModuleSettings& r) { r.ATS = '0'; }},
      {"ATD=00-1A-7D,Bonded", [](ModuleSettings& r) {
         std::memset(r.ATD, 0, sizeof r.ATD);
         std::strcpy(r.ATD, "001A7D");
       }},
      {"ATD=00-11-22-33-44-55-66-77,long", [](ModuleSettings& r) {
         std::strcpy(r.ATD, "00112233445566");
       }},
      {"ATG=00060,Sleep", [](ModuleSettings& r) { std::strcpy(r.ATG, "00060"); }},
      {"ATG=1234567,Sleep", [](ModuleSettings& r) { std::strcpy(r.ATG, "12345"); }},
      {"ATN=Serial Adaptor,Name", [](ModuleSettings& r) {
         std::memset(r.ATN, 0, sizeof r.ATN);
         std::strcpy(r.ATN, "Serial Adaptor");
       }},
      {"ATN=" + std::string(40, 'N') + ",Name",
       [](ModuleSettings& r) { std::memset(r.ATN, 'N', sizeof r.ATN - 1); }},
      {"ATP=12-34,Pin", [](ModuleSettings& r) {
         std::memset(r.ATP, 0, sizeof r.ATP);
         std::strcpy(r.ATP, "12-34");
       }},
      {"ATN=,empty", [](ModuleSettings& r) { std::memset(r.ATN, 0, sizeof r.ATN); }},
      {"ATD,", [](ModuleSettings& r) { std::memset(r.ATD, 0, sizeof r.ATD); }},
      // Ignored: no comma, ATB, unknown keys, short lines.
      {"ATC=1", [](ModuleSettings&) {}},
      {"ATB=99-88-77,Address", [](ModuleSettings&) {}},
      {"ATZ=1,reset", [](ModuleSettings&) {}},
      {"atc=1,lower case", [](ModuleSettings&) {}},
      {"AT,", [](ModuleSettings&) {}},
      {",", [](ModuleSettings&) {}},
      {"", [](ModuleSettings&) {}},
  };
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.line);
    ModuleSettings record = Baseline();
    ModuleSettings expected = Baseline();
    c.expect(expected);
    // An exact-size copy, so that a read past the line is caught.
    std::vector<char> line(c.line.begin(), c.line.end());
    line.push_back('\0');
    ParseSettingsDumpLine(record, line.data());
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof expected), 0);
    EXPECT_EQ(std::string(line.data()), c.line);
  }
}

}  // namespace
