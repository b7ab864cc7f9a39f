// Why a port did not open, in words for the user: the detail under a page's
// open error box. Window-free, so the command steps show it too.
#pragma once

#include <cstddef>

#include "port_state.h"

// Writes (cut to `size`, always terminated) what the last failed open
// (`attempt`, and what gComOpen recorded): the reason, the device, and what to do
// (the group to join and to log in again, the program holding the port...).
// "" when the last open did not fail.
void DescribeOpenFailure(const OpenAttempt& attempt, char* out, size_t size);
