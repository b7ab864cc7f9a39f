/*
 * Checks that the built library's defined dynamic symbols, demangled, exactly match the listed
 * export names.
 */
#include <gtest/gtest.h>

#include "dynamic_symbols.h"

TEST(TextconvExports, AreExactlyTheDocumentedNames) {
  EXPECT_EQ(exportedSymbols(TEXTCONV_LIBRARY), listedNames(TEXTCONV_EXPORTS));
}
