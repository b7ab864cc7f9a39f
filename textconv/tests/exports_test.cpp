#include <gtest/gtest.h>

#include "dynamic_symbols.h"

// The plain names have C linkage; the three string-returning exports carry
// their C++ signatures.
TEST(TextconvExports, AreExactlyTheDesignedNames) {
  const std::set<std::string> expected = {
      "SwapLSBMSB",
      "WordToByte",
      "CStringWordToByte",
      "WordToByte_String",
      "ByteToWord",
      "CvtStrToBCDChar",
      "DelCharAtString",
      "DelFBAtString",
      "DelFBuntilChAtString",
      "ByteWordToUINT",
      "ByteToWord_String(unsigned char const*, std::__cxx11::basic_string<char, "
      "std::char_traits<char>, std::allocator<char> >, int)",
      "ByteToWord_String1[abi:cxx11](unsigned char const*, int)",
      "ByteToWord_String2[abi:cxx11](unsigned char const*, int)",
  };
  EXPECT_EQ(exportedSymbols(TEXTCONV_LIBRARY), expected);
}
