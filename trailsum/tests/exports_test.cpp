/*
 * Passes only if exportedSymbols(TRAILSUM_LIBRARY) and listedNames(TRAILSUM_EXPORTS) compare
 * equal.
 */
#include <gtest/gtest.h>

#include "dynamic_symbols.h"

TEST(TrailsumExports, AreExactlyTheDocumentedNames) {
  EXPECT_EQ(exportedSymbols(TRAILSUM_LIBRARY), listedNames(TRAILSUM_EXPORTS));
}
