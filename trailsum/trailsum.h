/*
 * trailsum: block check characters of serial frames.
 *
 * AppendBcc computes the check bytes of a frame and writes them right after
 * it; BCCConfirm recomputes them over a received frame and says whether they
 * match. A type code from 1 to 27 selects the frame layout and the check:
 * 8-bit exclusive-or sums, CRC-16/ARC, /BUYPASS, /KERMIT, /XMODEM (initial
 * value 0, no final XOR), two 8-bit nibble CRCs, and the standard CRC-32.
 *
 * Thread safety: both exports keep no state. Every table is constant data
 * built at compile time, so any number of threads may call them at once, from
 * the first call on (on different frames).
 *
 * Terms (byte 0 is the first byte of the buffer; indices below are buffer
 * indices):
 *   STX 0x02, SOH 0x01, ETX 0x03.
 *   first STX / SOH: searched from byte 0, the search ends at the first zero
 *     byte.
 *   ETX search: forward from a given byte to the first 0x03; it does NOT stop
 *     at zero bytes (frames may carry binary data).
 *   text length: bytes before the first zero byte, measured before writing.
 *   BE16(i): bytes i, i+1 most significant first; LE16(i), LE32(i): least
 *     significant first.
 *   skip k: the first k covered bytes are taken without looking at them; the
 *     ETX search starts after them.
 *
 * Frame layouts (covered bytes -> check, where it is written, result):
 *   1, 26  after first STX, ETX search from one byte later; XOR; after; text length + 1
 *   2      from first STX itself, ETX search from the byte after; XOR; after; text length + 1
 *   3..8   after first STX through ETX; 3 ARC, 4 BUYPASS, 7 KERMIT, 8 XMODEM
 *          (2 bytes, low first; text length + 2); 5 nibble CRC 0xA1, 6 nibble
 *          CRC 0x85 (1 byte; text length + 1)
 *   9, 10  from first SOH itself through ETX; KERMIT, 9 low byte first, 10 high
 *          byte first; text length + 2
 *   11     after first SOH, skip k = BE16(5) + 6 when bytes 1-3 are "C65",
 *          "S60".."S64", else 0, through ETX; XOR; after
 *   12     as 11 with k = byte 5 + 5
 *   13, 21 after first STX, skip k = BE16(1) + 2, through ETX; XOR; after
 *   15     after first STX, ETX search from two bytes later; XOR; after
 *   17     n = LE32(1); bytes 5 .. 4+n; XOR at 6+n; result n + 7
 *   18, 19 as 13 with k = LE16(1) + 2
 *   20     L = LE16(1); bytes 1 .. L+3; XOR at L+4; result L + 5
 *   22     L = BE16(1); the L+2 bytes after first STX; XOR after; result L + 4
 *   23     L = BE16(2); bytes 1 .. L+3; CRC-32 at L+4 .. L+7, most significant
 *          first, NO zero byte after it; result L + 8
 *   24     L = BE16(1); bytes 1 .. L+2; XOR at L+3; result L + 4
 *   25, 27 L = BE16(1); bytes 1 .. L+3 (length, body, ETX); XOR at L+4; result L + 5
 *   0, 14, 16, above 27: nothing is written; result text length
 * Types 11, 12, 13, 15, 18, 19, 21 return the bytes from the start byte
 * through the check byte.
 *
 * Preconditions (callers pass complete frames):
 *   - the buffer holds a zero byte at or after the frame's end (the text
 *     length types and the start byte search need it);
 *   - the frame has its ETX where a type searches for one, and its length
 *     field does not reach past the buffer;
 *   - the buffer has room for the check bytes and, except for type 23, one
 *     zero byte after them.
 * A frame that breaks these makes the exports read or write past it; nothing
 * checks, since no buffer size is passed. A frame whose start byte (STX or
 * SOH) does not come before its first zero byte is handled: AppendBcc writes
 * nothing and returns the text length, BCCConfirm returns 0.
 */
#ifndef TRAILSUM_H
#define TRAILSUM_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(TRAILSUM_BUILD)
#    define TRAILSUM_API __declspec(dllexport)
#  else
#    define TRAILSUM_API __declspec(dllimport)
#  endif
#else
#  define TRAILSUM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Computes the check of `frame` for `type`, writes it where the type says
 * and, except for type 23, one zero byte after it. Returns the frame's
 * length after the check was appended, by the table above; for types 0, 14,
 * 16 and above 27 writes nothing and returns the text length. */
TRAILSUM_API uint32_t AppendBcc(uint8_t *frame, uint32_t type);

/* Recomputes the check of a received `frame` over the same bytes as
 * AppendBcc and compares it with the stored check (same place, same byte
 * order). Returns 1 when it matches, 0 when it does not. Exceptions:
 *   0 and 15: always 1, nothing is checked;
 *   11: skip k = BE16(7) + 8 when bytes 1-3 are "C65", "C68", "S60".."S64" and
 *       byte 5 is 'P' (a reply), else 0;
 *   12: as 11 with k = byte 7 + 7;
 *   14, 16, 26 and above 27: always 0.
 * For 24, 25 and 27 this is the same as "the XOR of the length, the body (and
 * ETX) and the check is 0". */
TRAILSUM_API int BCCConfirm(const uint8_t *frame, uint32_t type);

#ifdef __cplusplus
}
#endif

#endif /* TRAILSUM_H */
