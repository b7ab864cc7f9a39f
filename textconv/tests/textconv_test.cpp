/*
 * Table-driven tests of the textconv exports that compare each result byte for byte. Destination
 * buffers and inputs are padded with 0xEE so that a write past the intended range shows up.
 * Several tests cover the exports that keep a static area: the pointer result is reused between
 * calls, the buffer is zeroed, and each dump starts empty. The second anonymous namespace tests
 * DecodeDeviceText through both the buffer form and the inline string overload.
 */
#include "textconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The trailing 0xEE in each input stays put, which shows the reversal ends at count. Counts of 1,
// 0 and -5 change nothing.
TEST(SwapLSBMSB, ReversesOnlyTheFirstCountBytes) {
  struct Case {
    Bytes input;
    int32_t count;
    Bytes expected;
  };
  const Case cases[] = {
      {{0x01, 0x02, 0x03, 0xEE}, 3, {0x03, 0x02, 0x01, 0xEE}},
      {{0x5A, 0x3C, 0xEE}, 2, {0x3C, 0x5A, 0xEE}},
      {{0x11, 0x22, 0x33, 0x44, 0xEE}, 4, {0x44, 0x33, 0x22, 0x11, 0xEE}},
      {{0x01, 0x02}, 1, {0x01, 0x02}},
      {{0x01, 0x02}, 0, {0x01, 0x02}},
      {{0x01, 0x02}, -5, {0x01, 0x02}},
  };
  for (const Case& c : cases) {
    Bytes b = c.input;
    SwapLSBMSB(b.data(), c.count);
    EXPECT_EQ(b, c.expected) << "count " << c.count;
  }
}

// The high digit of a non-hex character enters unshifted; WordToByte_String
// alone accepts lower-case digits.
TEST(WordToByte, ConvertsTwoDigitsWithTheUnshiftedNonDigitRule) {
  struct Case {
    const char* text;
    uint8_t expected;
  };
  // Traced through pairValue: in "a1", 'a' is not a digit here, so 0x61 enters unshifted and is
  // ORed with 1, giving 0x61. "1a" gives 0x10 | 0x61. "G0" gives 'G' | 0. Two spaces give ' ' | '
  // '.
  const Case cases[] = {
      {"7F", 0x7F}, {"0A", 0x0A}, {"FF", 0xFF}, {"a1", 0x61},
      {"1a", 0x10 | 'a'}, {"G0", 'G'}, {"  ", ' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordToByte(c.text), c.expected) << c.text;
    EXPECT_EQ(CStringWordToByte(c.text), c.expected) << c.text;
  }
}

// "7F00" shows that only the first two characters are read.
TEST(CStringWordToByte, ShortTextCountsMissingCharactersAsZero) {
  EXPECT_EQ(CStringWordToByte(""), 0);
  EXPECT_EQ(CStringWordToByte("7"), 0x70);
  EXPECT_EQ(CStringWordToByte("7F00"), 0x7F);
}

TEST(WordToByte_String, ConvertsPairsAndZeroesTheFirstFourBytes) {
  struct Case {
    std::string text;
    int32_t count;
    Bytes expected;  // the first six destination bytes
  };
  // "fFa0" gives 0xFF because lower-case is allowed here. "ABC" pairs C with the c_str terminator,
  // giving 0xC0. "0102030405" fills the four zeroed bytes and a fifth. The remaining 0xEE bytes
  // show nothing is written past the returned count.
  const Case cases[] = {
      {"0a1B", 2, {0x0A, 0x1B, 0x00, 0x00, 0xEE, 0xEE}},
      {"", 0, {0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE}},
      {"fFa0", 2, {0xFF, 0xA0, 0x00, 0x00, 0xEE, 0xEE}},
      {"0102030405", 5, {0x01, 0x02, 0x03, 0x04, 0x05, 0xEE}},
      {"ABC", 2, {0xAB, 0xC0, 0x00, 0x00, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    Bytes dest(6, 0xEE);
    EXPECT_EQ(WordToByte_String(c.text, dest.data()), c.count) << c.text;
    EXPECT_EQ(dest, c.expected) << c.text;
  }
}

// Both calls return the same address, so first now reads "FF" as well. A caller must copy the text
// before calling again.
TEST(ByteToWord, ReturnsTheStaticAreaOverwrittenByTheNextCall) {
  const char* first = ByteToWord(0x0A);
  EXPECT_STREQ(first, "0A");
  const char* second = ByteToWord(0xFF);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "FF");
}

TEST(ByteToWord_String, DumpsControlNamesCharactersAndHex) {
  // 0x41 prints as A, 0x0D and 0x0A as control names, and 0x80 as bracketed hex in either mode
  // because it is above 0x7F.
  const Bytes bytes = {0x41, 0x0D, 0x0A, 0x80};
  EXPECT_EQ(ByteToWord_String(bytes.data(), "", 4), "A[CR][LF][80]");
  EXPECT_EQ(ByteToWord_String(bytes.data(), "Hex", 4), "[41][CR][LF][80]");
  // Only the exact mode "Hex" selects hex for printable bytes.
  EXPECT_EQ(ByteToWord_String(bytes.data(), "hex", 4), "A[CR][LF][80]");
  const uint8_t del = 0x7F;
  // The printable test is d <= 0x7F, so DEL passes through as a raw character, not as hex.
  EXPECT_EQ(ByteToWord_String(&del, "", 1), "\x7F");
  EXPECT_EQ(ByteToWord_String(bytes.data(), "", 0), "");
  EXPECT_EQ(ByteToWord_String(bytes.data(), "", -1), "");
}

// Hex mode does not affect bytes below 0x20: they always take their names, in kControlNames order.
TEST(ByteToWord_String, NamesEveryControlByteInOrder) {
  Bytes controls(0x20);
  for (int i = 0; i < 0x20; ++i) controls[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(ByteToWord_String(controls.data(), "Hex", 0x20),
            "[NUL][SOH][STX][ETX][EOT][ENQ][ACK][BEL][BS][HT][LF][VT][FF][CR][SO][SI]"
            "[DLE][DC1][DC2][DC3][DC4][NAK][SYN][ETB][CAN][EM][SUB][ESC][FS][GS][RS][US]");
}

// Each string export keeps one static text; a call must not carry over the
// previous result.
TEST(ByteToWord_String, HexDumpsStartAfreshOnEveryCall) {
  // Each call with a shorter count after a longer one must return only the new bytes, which shows
  // dump clears its area first.
  const Bytes bytes = {0x01, 0xAB};
  EXPECT_EQ(ByteToWord_String1(bytes.data(), 2), "01AB");
  EXPECT_EQ(ByteToWord_String1(bytes.data(), 1), "01");
  EXPECT_EQ(ByteToWord_String2(bytes.data(), 2), "[01][AB]");
  EXPECT_EQ(ByteToWord_String2(bytes.data() + 1, 1), "[AB]");
  EXPECT_EQ(ByteToWord_String(bytes.data(), "", 1), "[SOH]");
  EXPECT_EQ(ByteToWord_String(bytes.data(), "", 1), "[SOH]");
  EXPECT_EQ(ByteToWord_String1(bytes.data(), 0), "");
}

TEST(CvtStrToBCDChar, WritesDigitsIntoAZeroFilledBuffer) {
  // The three-byte call first fills six digits. The two-byte call must then leave index 4 onward
  // zero, which shows the memset runs on every call.
  const Bytes longer = {0x11, 0x22, 0x33};
  CvtStrToBCDChar(longer.data(), 3);
  const Bytes bytes = {0x5A, 0x3C};
  const char* area = CvtStrToBCDChar(bytes.data(), 2);
  EXPECT_STREQ(area, "5A3C");
  for (int i = 4; i < 2048; ++i) ASSERT_EQ(area[i], 0) << i;
  // With a count of 0 or -3, min gives n <= 0, so the loop never runs and the zeroed buffer reads
  // as "".
  EXPECT_STREQ(CvtStrToBCDChar(bytes.data(), 0), "");
  EXPECT_STREQ(CvtStrToBCDChar(bytes.data(), -3), "");
}

// More input than the buffer holds is cut so the text stays terminated.
TEST(CvtStrToBCDChar, LongInputStopsBeforeTheLastByte) {
  // 1500 bytes exceed kBcdMaxBytes (1023), so 1023 * 2 = 2046 digits are written. The last digit
  // is B from 0xAB, and indexes 2046 and 2047 stay zero.
  const Bytes input(1500, 0xAB);
  const char* area = CvtStrToBCDChar(input.data(), static_cast<int32_t>(input.size()));
  EXPECT_EQ(std::strlen(area), 2046u);
  EXPECT_EQ(area[2045], 'B');
}

TEST(DelCharAtString, RemovesEveryCharacterOfTheSet) {
  struct Case {
    const char* text;
    const char* set;
    const char* expected;
  };
  const Case cases[] = {
      {"a--b-c", "-", "abc"}, {"---", "-", ""}, {"a-b:c", ":-", "abc"},
      {"abc", "", "abc"},     {"", "-", ""},
  };
  for (const Case& c : cases) {
    // Sixteen bytes hold every case text. The export always returns 0, so only the edited text
    // tells the cases apart.
    char text[16];
    std::strcpy(text, c.text);
    EXPECT_EQ(DelCharAtString(text, c.set), 0);
    EXPECT_STREQ(text, c.expected) << c.text << " / " << c.set;
  }
}

TEST(DelFBAtString, RemovesANonEmptyPrefix) {
  struct Case {
    const char* text;
    const char* prefix;
    int result;
    const char* expected;
  };
  // An empty prefix returns 0 before strncmp is reached. A prefix longer than the text fails
  // strncmp at the text's terminator.
  const Case cases[] = {
      {"ATOK", "AT", 1, "OK"}, {"ATOK", "OK", 0, "ATOK"}, {"ATOK", "", 0, "ATOK"},
      {"AT", "AT", 1, ""},     {"AT", "ATOK", 0, "AT"},
  };
  for (const Case& c : cases) {
    char text[16];
    std::strcpy(text, c.text);
    EXPECT_EQ(DelFBAtString(text, c.prefix), c.result) << c.text << " / " << c.prefix;
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(DelFBuntilChAtString, RemovesThroughTheFirstOccurrence) {
  struct Case {
    const char* text;
    char ch;
    int result;
    const char* expected;
  };
  // '\0' is refused outright, even though strchr would find the terminator.
  const Case cases[] = {
      {"12:34", ':', 1, "34"}, {"1234", ':', 0, "1234"}, {"a:b:c", ':', 1, "b:c"},
      {"abc:", ':', 1, ""},    {"abc", '\0', 0, "abc"},
  };
  for (const Case& c : cases) {
    char text[16];
    std::strcpy(text, c.text);
    EXPECT_EQ(DelFBuntilChAtString(text, c.ch), c.result) << c.text;
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(ByteWordToUINT, ReadsMostSignificantFirst) {
  const uint8_t a[] = {0x01, 0x02};
  const uint8_t b[] = {0xFF, 0x00};
  // 0x01 * 256 + 0x02 = 258.
  EXPECT_EQ(ByteWordToUINT(a), 258u);
  EXPECT_EQ(ByteWordToUINT(b), 0xFF00u);
}

}  // namespace

namespace {

// UTF-8 where the bytes are valid UTF-8, else Latin-1: "Café" reads the same
// whichever of the two a module used.
TEST(DecodeDeviceText, ValidUtf8StaysAndAnythingElseReadsAsLatin1) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // UTF-8
  };
  // One invalid sequence turns the whole input into Latin-1, so in the mixed case even the valid
  // C3 A9 is re-encoded. Overlong C0 AF fails the lead < 0xC2 check, and each byte becomes two: C0
  // gives C3 80, AF gives C2 AF.
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "Serial Adaptor", "Serial Adaptor"},
      {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Latin-1", "Caf\xE9", "Caf\xC3\xA9"},
      {"four-byte character", "\xF0\x9F\x93\xA1 Link", "\xF0\x9F\x93\xA1 Link"},
      {"lone continuation byte", "A\x80", "A\xC2\x80"},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
      {"cut short at the end", "Caf\xC3", "Caf\xC3\x83"},
      {"valid and invalid mixed", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
      {"control bytes pass", "a\tb", "a\tb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[64];
    // The 'x' fill shows that the terminator is really written; without it, std::string(out) would
    // read the fill bytes.
    std::memset(out, 'x', sizeof out);
    const int32_t length = DecodeDeviceText(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                            int32_t(c.bytes.size()), out, int32_t(sizeof out));
    EXPECT_EQ(length, int32_t(c.text.size()));
    EXPECT_EQ(std::string(out), c.text);
    // The inline string overload must agree with the buffer form on every case.
    EXPECT_EQ(DecodeDeviceText(c.bytes.data(), c.bytes.size()), c.text);
  }
}

TEST(DecodeDeviceText, ACutKeepsWholeCharactersAndTheTerminator) {
  const std::string latin1 = "Caf\xE9!";
  char out[5];
  std::memset(out, 'x', sizeof out);
  // "Caf" fits with its terminator; the two bytes of the e acute would not.
  EXPECT_EQ(DecodeDeviceText(reinterpret_cast<const uint8_t*>(latin1.data()), 5, out, 5), 6);
  EXPECT_STREQ(out, "Caf");
  // A null out with size 0 only measures: the full length comes back and nothing is written.
  EXPECT_EQ(DecodeDeviceText(reinterpret_cast<const uint8_t*>(latin1.data()), 5, nullptr, 0), 6);
  // Null bytes count as no input, so out is set to "" and the result is 0.
  EXPECT_EQ(DecodeDeviceText(nullptr, 3, out, 5), 0);
  EXPECT_STREQ(out, "");
}

}  // namespace
