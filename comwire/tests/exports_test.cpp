#include <gtest/gtest.h>

#include "dynamic_symbols.h"

// The C exports: the original set and our two open-error calls. C++ names the
// standard library leaves visible (templates, type info) are not exports.
TEST(ComwireExports, AreTheDocumentedNamesAndOurOpenErrorCalls) {
  std::set<std::string> exports;
  for (const std::string& name : exportedSymbols(COMWIRE_LIBRARY)) {
    if (name.find("::") == std::string::npos && name.find('<') == std::string::npos &&
        name.rfind("_Z", 0) != 0) {
      exports.insert(name);
    }
  }
  EXPECT_EQ(exports, listedNames(COMWIRE_EXPORTS));
}
