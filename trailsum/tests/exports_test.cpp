#include <gtest/gtest.h>

#include "dynamic_symbols.h"

TEST(TrailsumExports, AreExactlyTheDesignedNames) {
  const std::set<std::string> expected = {"AppendBcc", "BCCConfirm"};
  EXPECT_EQ(exportedSymbols(TRAILSUM_LIBRARY), expected);
}
