// Why a port did not open, in words for the user: the detail under a page's
// open error box. Window-free, so the command steps show it too.
#pragma once

#include <cstddef>

#include "port_state.h"

// Writes (cut to `size`, always terminated) why the open `failure` failed:
// the reason, the device, and what to do (the group to join and to log in
// again, the program holding the port...). "" when it names no failure.
void DescribeOpenFailure(const OpenFailure& failure, char* out, size_t size);

// The command line's words before the explanation ("COM3: cannot open the
// port: ...").
inline constexpr char kCannotOpenPortText[] = "cannot open the port";
