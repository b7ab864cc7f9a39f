// Classifies the reply in AtResponseBuffer to the command in AtCommandBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "at_buffers.h"
#include "module_settings.h"

// Every caller hands over a zero-filled buffer of this size.
inline constexpr std::size_t kAtReplyCapacity = 2048;
// Dump lines go through a line buffer of this size; a longer line is cut.
inline constexpr std::size_t kAtLineBufferSize = 1024;

// Decides whether the last reply is acceptable for the last command. Call it
// after SendAtCommand returned 1, before the next send. A line is the text up
// to "\r\n" (the pair excluded); "begins with" compares only the literal's
// characters. The first rule that applies decides:
//
//  1. The reply begins with "ERROR": failure, error message.
//  2. The command's fourth character is '?' (a query such as "ATB?"): the
//     first line is the value. No "\r\n" at all: failure, bad-reply message.
//     A reply that begins with "\r\n" gives an empty value.
//  3. The command begins with "ATI1" (the settings dump): skip one leading
//     "\r\n"; the first line must be complete. If it begins with "OK", the
//     rest behind it is copied to `destination` and each complete line of the
//     rest goes, in order, to ParseSettingsDumpLine into `dump` (a last
//     fragment without "\r\n" does not; with no `dump` the lines are checked
//     for completeness only). A first line beginning with "ERROR": error message.
//     Anything else: bad-reply message.
//  4. Another "ATI" command: the first line is the value (no "OK" test).
//  5. Any other command: the first line must begin with "OK"; it is copied.
//
// Messages (OK box, no icon), with the whole command line as sent, trailing
// carriage return included, for %s:
//   error reply  " %s Command : ERROR received "
//   bad reply    " %s Response  Error !! "
//
// On success returns 1, copies the value into `destination` and stores its
// length in `*length`. The copy is cut to capacity - 1 bytes and always
// terminated, and `*length` is the number of bytes copied; dump lines of
// kAtLineBufferSize bytes or more are cut to kAtLineBufferSize - 1. On
// failure returns 0 and leaves `destination` and `*length` as they were.
// `buffers` is the record of the last send (SendAtCommand); nothing in it
// changes.
int ParseAtResponse(const AtBuffers& buffers, ModuleSettings* dump, char* destination, int32_t* length,
                    std::size_t capacity = kAtReplyCapacity);

inline constexpr char kAtErrorReplyFormat[] = " %s Command : ERROR received ";
inline constexpr char kAtBadReplyFormat[] = " %s Response  Error !! ";
