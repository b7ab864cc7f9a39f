#include <gtest/gtest.h>

#include "dynamic_symbols.h"

// The C exports: the original set and our two open-error calls. C++ names the
// standard library leaves visible (templates, type info) are not exports.
TEST(ComwireExports, AreTheDesignedNamesAndOurOpenErrorCalls) {
  std::set<std::string> exports;
  for (const std::string& name : exportedSymbols(COMWIRE_LIBRARY)) {
    if (name.find("::") == std::string::npos && name.find('<') == std::string::npos &&
        name.rfind("_Z", 0) != 0) {
      exports.insert(name);
    }
  }
  const std::set<std::string> expected = {
      "gComOpen", "gComClose", "gComStatus", "gComClear", "gComWrite", "gComRead",
      "gComReadByte", "gComSetDispatch", "gComTick", "gComDelay", "gComSetTestClock",
      "VatroBT_CmdPk", "VatroBT_WaitResponse", "VatroBT_PollResponse", "VatroBT_CmdCancel",
      "Rendox_Cmd", "Rendox_CmdPk", "Rendox_WaitResponse", "Rendox_PollResponse",
      "Rendox_CmdCancel", "Gantel_Cmd", "Gantel_CmdPk", "Gantel_WaitResponse",
      "Gantel_PollResponse", "Gantel_CmdCancel",
      // ours, beside the original set
      "gComLastOpenError", "gComOpenErrorText"};
  EXPECT_EQ(exports, expected);
}
