/*
 * textconv: small conversions between bytes, two-digit hexadecimal text,
 * readable dumps of byte strings, and in-place edits of zero-terminated text.
 *
 * Hexadecimal output is always two upper-case digits per byte ("0"-"9",
 * "A"-"F"), most significant digit first.
 *
 * Thread safety
 * -------------
 * Five exports return their result in a static area owned by the library
 * (one per process, overwritten by the next call of the same export):
 *   ByteToWord          the 3-byte text it returns a pointer to
 *   CvtStrToBCDChar     the 2048-byte buffer it returns a pointer to
 *   ByteToWord_String   an accumulating text object (the result is a copy)
 *   ByteToWord_String1  an accumulating text object (the result is a copy)
 *   ByteToWord_String2  an accumulating text object (the result is a copy)
 * None of these may be called from two threads at once, and a pointer result
 * must be copied before the next call of the same export. Every other export
 * keeps no state and may be called from any thread, as long as two threads
 * do not edit the same text.
 *
 * Linkage
 * -------
 * Every export has a plain C name, except the three that return a
 * std::string by value (ByteToWord_String, ByteToWord_String1,
 * ByteToWord_String2): those have C++ linkage and carry the usual decorated
 * names. A null pointer is taken as no input: nothing is edited and the
 * result is 0, an empty text or the cleared buffer.
 */
#ifndef TEXTCONV_H
#define TEXTCONV_H

#include <stdint.h>

#ifdef __cplusplus
#include <cstddef>
#include <string>
#endif

#if defined(_WIN32)
#  if defined(TEXTCONV_BUILD)
#    define TEXTCONV_API __declspec(dllexport)
#  else
#    define TEXTCONV_API __declspec(dllimport)
#  endif
#else
#  define TEXTCONV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Reverses the first `count` bytes in place: byte i is exchanged with byte
 * count - 1 - i for i below count / 2. A count of 1 or less changes nothing.
 * Used to turn 16-bit and 32-bit fields into most-significant-first order. */
TEXTCONV_API void SwapLSBMSB(uint8_t *bytes, int32_t count);

/* Converts the two characters at `digits` (8-bit arithmetic, results ORed):
 *   first:  "0"-"9" -> (h - '0') * 16, "A"-"F" -> (h - 'A' + 10) * 16,
 *           any other character (lower-case digits too) enters with its own
 *           code, NOT shifted;
 *   second: "0"-"9" -> l - '0', "A"-"F" -> l - 'A' + 10, any other
 *           character enters with its own code.
 * So "7F" gives 0x7F and "a1" gives 0x61 | 0x01 = 0x61.
 * Precondition: `digits` points at two readable characters. */
TEXTCONV_API uint8_t WordToByte(const char *digits);

#ifdef __cplusplus
/* WordToByte on the first two characters of `text`; a missing character
 * counts as the zero character ("" gives 0, "7" gives 0x70). */
TEXTCONV_API uint8_t CStringWordToByte(std::string text);

/* Sets destination[0..3] to zero, then converts each pair of characters of
 * `text` into one destination byte, in order, with the WordToByte rule
 * extended to lower-case digits "a"-"f" in both positions. Returns the number
 * of bytes written (0 for an empty text). A text of odd length pairs its
 * last digit with the zero character ("ABC" gives AB C0, returns 2).
 * Precondition: `destination` holds at least max(4, (length + 1) / 2) bytes. */
TEXTCONV_API int32_t WordToByte_String(std::string text, uint8_t *destination);
#endif

/* Returns the static 3-byte text of the two upper-case digits of `value`
 * and a zero byte. Not thread-safe; overwritten by the next call. */
TEXTCONV_API const char *ByteToWord(uint8_t value);

/* Fills the static 2048-byte buffer with zeros, then writes two upper-case
 * digits per input byte from its start, and returns the buffer. A count of
 * 0 or less leaves it all zero. At most 1023 bytes are converted, so the
 * text always ends with a zero byte. Not thread-safe; overwritten by the next
 * call. */
TEXTCONV_API const char *CvtStrToBCDChar(const uint8_t *bytes, int32_t count);

/* Removes, in place, every character of `text` that occurs in `set`.
 * Returns 0. */
TEXTCONV_API int DelCharAtString(char *text, const char *set);

/* If `prefix` is not empty and `text` begins with it, removes it in place
 * (the rest moves to the start of the buffer) and returns 1; else returns 0
 * and changes nothing. */
TEXTCONV_API int DelFBAtString(char *text, const char *prefix);

/* Removes, in place, everything up to and including the first occurrence of
 * `ch` in `text` and returns 1; returns 0 and changes nothing when `ch` does
 * not occur. The zero character never occurs (the terminator is not part of
 * the text). */
TEXTCONV_API int DelFBuntilChAtString(char *text, char ch);

/* Returns bytes[0] * 256 + bytes[1] (two bytes, most significant first). */
TEXTCONV_API uint32_t ByteWordToUINT(const uint8_t *bytes);

/* Decodes text that arrives as bytes of no stated encoding (a device name
 * a module reports) into UTF-8, the one way every caller shows it: when the
 * `count` bytes are valid UTF-8 (shortest forms, no surrogates, nothing above
 * U+10FFFF) they are taken as they stand; otherwise every byte is one Latin-1
 * character (U+0000 to U+00FF), so "Caf" E9 reads as "Cafe" with an acute
 * accent, as does "Caf" C3 A9.
 * Writes the text and a zero byte to `out` (`size` bytes); a text that does
 * not fit is cut at a character boundary. Returns the length of the whole
 * decoded text without the zero byte (at most 2 * count), so a result of
 * `size` or more means it was cut. A count of 0 or less gives "". With a
 * null `out` or a `size` of 0 nothing is written. */
TEXTCONV_API int32_t DecodeDeviceText(const uint8_t *bytes, int32_t count, char *out, int32_t size);

#ifdef __cplusplus
} /* extern "C" */

/* A readable dump of the first `count` bytes, each byte d appended in order:
 *   d below 0x20: its control name "[NUL]", "[SOH]", ... "[US]";
 *   d from 0x20 to 0x7F, mode not exactly "Hex": the character d itself;
 *   otherwise (mode "Hex", or d >= 0x80): "[" + two upper-case digits + "]".
 * A count of 0 or less gives an empty text. Uses a static text object: not
 * thread-safe. */
TEXTCONV_API std::string ByteToWord_String(const uint8_t *bytes, std::string mode, int32_t count);

/* Two upper-case digits per byte, no separators ("01AB"). Static text object:
 * not thread-safe. */
TEXTCONV_API std::string ByteToWord_String1(const uint8_t *bytes, int32_t count);

/* "[" + two upper-case digits + "]" per byte ("[01][AB]"). Static text
 * object: not thread-safe. */
TEXTCONV_API std::string ByteToWord_String2(const uint8_t *bytes, int32_t count);

/* DecodeDeviceText into a string (inline, over the export above). */
inline std::string DecodeDeviceText(const char *bytes, std::size_t count) {
  std::string text(count * 2 + 1, '\0');
  const int32_t length = DecodeDeviceText(reinterpret_cast<const uint8_t *>(bytes),
                                          static_cast<int32_t>(count), text.data(),
                                          static_cast<int32_t>(text.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}
#endif

#endif /* TEXTCONV_H */
