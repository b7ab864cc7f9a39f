/*
 * comwire: one serial port per process, an AT command transport and a framed
 * packet protocol.
 *
 * How it works
 * ------------
 * The library holds at most one open port; there is no handle. gComOpen opens
 * the device behind a COM name, sets the line and starts two worker threads:
 *   ReceiveThread  sleeps until the device has bytes, moves them (at most 2048
 *                  a pass) into a receive ring of 2068 slots (2067 unread
 *                  bytes at most) and wakes a blocked wait. While the ring is
 *                  full it stops taking bytes from the driver, which holds
 *                  them (and the line's flow control holds the sender) until
 *                  the caller takes some: nothing is lost.
 *   TransmitThread sleeps until a write is queued, takes it out of the one
 *                  pending-write slot (freeing the slot at once) and sends it.
 * gComClose wakes both threads and joins them before it releases the device.
 * If the device goes away while open (adapter unplugged, line hung up), the
 * threads go to sleep, the port stays "open" (gComStatus 1), writes are
 * dropped quietly and gComClose works as usual; the library never closes the
 * port by itself.
 *
 * Port names on Linux are "COM<n>" links in the port map directory,
 * $XDG_CONFIG_HOME/comwire/ports/ (else ~/.config/comwire/ports/). The
 * machine's serial adapters, ACM, RFCOMM and UART devices are entered there
 * with the lowest free number the first time they are seen; pseudo-terminals
 * only when linked by hand. See README.md, "Port map".
 * On Windows they are the system's own names (those listed under
 * HKLM\HARDWARE\DEVICEMAP\SERIALCOMM); COM10 and above are opened as
 * "\\.\COM10".
 *
 * Open (Linux): O_NOCTTY, exclusive (flock, which holds for root too, plus
 * TIOCEXCL), raw mode; the old line settings come back on close.
 * Open (Windows): CreateFileA not shared, overlapped; the receive thread
 * waits in WaitCommEvent for EV_RXCHAR and reads what ClearCommError
 * reports waiting; the old DCB and time-outs come back on close.
 *
 * Time: every wait and delay runs on gComTick, a 32-bit millisecond tick that
 * wraps; intervals are unsigned differences, and all time tests are strict
 * ("more than 500 ms"). Waits never spin: they sleep until a byte arrives, a
 * UI message is pending (see gComSetDispatch), a cancel, or their next
 * deadline.
 *
 * Thread-safety contract
 * ----------------------
 * Call the exports from one thread (the program's UI thread), except:
 *   - VatroBT_CmdCancel (and its twins) may be called from any thread;
 *   - gComTick and gComDelay may be called from any thread; only the thread
 *     that installed the dispatch ever has it called;
 *   - gComSetTestClock is for tests, with no wait or delay running; only to
 *     move the tick forward may it be called while they run (see there).
 *   - Windows: close the port before FreeLibrary unloads the DLL. Unloading
 *     closes a port left open, and the join of the worker threads would then
 *     wait for the loader lock that the unload holds. (At process exit the
 *     threads are gone already and the close is safe.)
 * The library's own threads touch only the ring, the pending-write slot and
 * the wake-up; they never call back into the caller except for the wake
 * function given to gComSetDispatch.
 * A wait dispatches UI messages, so UI handlers run inside it: a handler may
 * cancel the wait, or close the port (the wait then ends by its rules on what
 * was received), but must not start another command during a wait.
 *
 * Results: 1 success, 0 failure, unless an export says otherwise. Nothing is
 * allocated per command or per wait: the ring, the pending write and the
 * command buffer are fixed and live for the whole run (only gComOpen
 * allocates, to resolve the name and start the threads). Null pointers are
 * refused with 0 (or ignored).
 */
#ifndef COMWIRE_H
#define COMWIRE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(COMWIRE_BUILD)
#    define COMWIRE_API __declspec(dllexport)
#  else
#    define COMWIRE_API __declspec(dllimport)
#  endif
#else
#  define COMWIRE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Serial port ------------------------------------------------------
 * gComOpen: opens `port_name` and starts the worker threads. 1 opened, 0 not
 *   (then no port is open). Whatever port is open is closed first.
 *   port_name  "COM" (upper case) and at most 5 characters in all ("COM1" to
 *              "COM99"); resolved through the port map (Windows: the
 *              system's port). Refused: other names, a missing link, a
 *              missing or busy device, no permission (gComLastOpenError
 *              tells which).
 *   data_bits  5 to 8 (others give 8); parity 0 none, 1 odd, 2 even, 3 mark,
 *              4 space; stop_bits 0 one, 1 one and a half (two on Linux,
 *              and on Windows unless data_bits is 5), 2 two; baud in bits per second (a standard rate; 0 is refused,
 *              others leave the device's speed).
 *   flow_flags bit 0 DSR output flow (Windows only: no equivalent on
 *              Linux, ignored there), bit 1 CTS output flow (CRTSCTS), bit 2
 *              RTS held on (else off until the first write has gone out),
 *              bit 3 XON/XOFF both ways.
 *              DTR is held on. Higher bits are ignored.
 *   A pseudo-terminal accepts but ignores speed and flow settings, and
 *   refuses parity; the open still succeeds there.
 *   The settings are kept after close.
 * gComClose: closes the port if one is open: stops and joins both threads,
 *   drops bytes queued either way, a write not yet taken, restores the line.
 *   Always 1. The received bytes not yet taken stay in the ring until the
 *   next successful gComOpen, which starts with an empty ring.
 * gComStatus: 1 while a port is open (also after its device went away).
 * gComClear: drops the unread received bytes (the ring's and those the driver
 *   holds) and a queued write not yet taken by TransmitThread. Always 0.
 * gComWrite: queues `length` bytes (at most 2072) and returns at once; 1
 *   queued, 0 refused: no port open, a write still queued, too long. A failed
 *   transmission is not reported.
 * gComRead: copies every unread byte into `destination` (room for 2067
 *   bytes) in arrival order; returns the count (0 if none).
 * gComReadByte: takes the oldest unread byte into *destination: 1, or 0 when
 *   none is waiting (destination untouched).
 */
COMWIRE_API int gComOpen(const char *port_name, uint8_t data_bits, uint8_t parity,
                         uint8_t stop_bits, uint32_t baud, uint8_t flow_flags);
COMWIRE_API int gComClose(void);
COMWIRE_API int gComStatus(void);
COMWIRE_API int gComClear(void);
COMWIRE_API int gComWrite(const uint8_t *data, uint32_t length);
COMWIRE_API int gComRead(uint8_t *destination);
COMWIRE_API int gComReadByte(uint8_t *destination);

/* ---- Why an open failed (ours) -----------------------------------------
 * These two are ours, added beside the original export set (they are not part
 * of it), so that the program can tell the user why a port did not open. The
 * 1/0 result of gComOpen is unchanged.
 * gComLastOpenError: the reason the last gComOpen returned 0, one of the
 *   GCOM_OPEN_ values below; GCOM_OPEN_OK after a successful open and before
 *   the first one. Kept until the next gComOpen. When `detail` is not NULL it
 *   receives the reason and what the system told (fields it does not know
 *   are 0 or ""). Call it from the thread that calls gComOpen.
 *   reason        GCOM_OPEN_ value, as returned
 *   os_error      errno of the call that failed (open, flock, isatty...;
 *                 on Windows GetLastError of CreateFileA, GetCommState...),
 *                 0 when no system call failed (a bad name, no link)
 *   holder_pid    BUSY: the process holding the device's lock where the
 *                 system shows it, else 0 (TIOCEXCL shows no holder)
 *   holder_name   BUSY: that process's command name (at most 15 characters)
 *   device_group  NO_PERMISSION: the group owning the device node ("dialout"),
 *                 or its number when the group has no name
 *   device        the device path the COM name led to, when the failure
 *                 came after the port map (Windows: the path opened, such as
 *                 "\\.\COM12", for a port the system has); "" otherwise;
 *                 cut to fit
 * gComOpenErrorText: a short English description of a GCOM_OPEN_ value
 *   ("device busy"); never NULL, also for an unknown value. */
enum {
  GCOM_OPEN_OK = 0,
  GCOM_OPEN_BAD_NAME = 1,        /* not "COM" and at most 5 characters, or NULL */
  GCOM_OPEN_NO_SUCH_PORT = 2,    /* no link of that name in the port map
                                    (Windows: no such port on the machine) */
  GCOM_OPEN_NO_DEVICE = 3,       /* the link leads to no device (unplugged;
                                    Windows: listed, but its device is gone) */
  GCOM_OPEN_NO_PERMISSION = 4,   /* the device refuses this user */
  GCOM_OPEN_BUSY = 5,            /* another open holds the device (Windows:
                                    access denied, another program has it) */
  GCOM_OPEN_NOT_A_TERMINAL = 6,  /* the link leads to a file, folder... */
  GCOM_OPEN_BAD_SETTINGS = 7,    /* line settings refused (baud 0) */
  GCOM_OPEN_SYSTEM = 8           /* anything else: see os_error */
};
typedef struct gComOpenError {
  int32_t reason;
  int32_t os_error;
  int32_t holder_pid;
  char holder_name[16];
  char device_group[32];
  char device[256];
} gComOpenError;
COMWIRE_API int gComLastOpenError(gComOpenError *detail);
COMWIRE_API const char *gComOpenErrorText(int reason);

/* ---- Host integration --------------------------------------------------
 * gComSetDispatch: the program hands over its UI message dispatch, so that
 *   waits and delays keep the window alive.
 *   dispatch(ctx, max_wait_ms): dispatches pending UI messages; when none is
 *     pending, blocks until one arrives, wake(ctx) is called, or max_wait_ms
 *     real milliseconds pass (UINT32_MAX: no limit). Its result is ignored.
 *     Only ever called on the thread that called gComSetDispatch.
 *   wake(ctx): makes a blocked dispatch return early, and must also make the
 *     next dispatch return at once if none is blocked right now (a posted
 *     event or an eventfd does both). Called from the receive thread when
 *     bytes arrive and from VatroBT_CmdCancel; must not block and must not
 *     call into comwire. Not called any more once gComSetDispatch returns
 *     with new hooks.
 *   Pass NULLs to remove it; waits then block on the library's own wake-up
 *   and let no UI run.
 * gComTick: the library's 32-bit wrapping millisecond tick (what its waits
 *   measure). Callers that time their own pauses use it too, taking unsigned
 *   differences.
 * gComDelay: waits until gComTick has moved on by `ms`, dispatching UI
 *   messages meanwhile (on the dispatch's thread; it checks for messages at
 *   least once, also for 0 ms). Without a dispatch, it simply sleeps.
 * gComSetTestClock: TEST HOOK, the program never calls it. Restarts the tick
 *   at start_tick and runs it speed_percent/100 times as fast as real time
 *   (100 = real time; 0 counts as 1). Waits convert their remaining ticks to
 *   real time, so they stay sleeping and correctly timed on a fast clock.
 *   Moving the tick forward (start_tick past gComTick()) while a wait or
 *   delay runs, to skip a pause, is allowed: the wait ends no later than it
 *   would have, at the latest when it next wakes (its dispatch returns on the
 *   next UI message). */
typedef int (*gComDispatchFn)(void *ctx, uint32_t max_wait_ms);
typedef void (*gComWakeFn)(void *ctx);
COMWIRE_API void gComSetDispatch(gComDispatchFn dispatch, gComWakeFn wake, void *ctx);
COMWIRE_API uint32_t gComTick(void);
COMWIRE_API void gComDelay(uint32_t ms);
COMWIRE_API void gComSetTestClock(uint32_t start_tick, uint32_t speed_percent);

/* ---- AT command transport ----------------------------------------------
 * VatroBT_CmdPk: sends `length` bytes exactly as given (the command line with
 *   its carriage return; at most 2072): keeps them zero-terminated in the
 *   command buffer, drops unread received bytes and a queued write
 *   (gComClear), queues the bytes, clears a pending cancel and starts the
 *   response clock. 1 queued; 0 no port open, too long, or refused.
 * VatroBT_WaitResponse: collects the reply into `buffer` and its count into
 *   *length. Result 1: complete, the line fell silent for more than 500 ms
 *   after a byte. Result 0: time-out (more than `seconds` * 1000 ms since the
 *   clock started, when seconds > 0; the bytes so far are in the buffer and
 *   counted) or cancelled (*length 0).
 *   The echo: when the count first reaches the command text's length + 2
 *   (the text being the command up to its first zero byte) and the buffer
 *   starts with the command text, those bytes are dropped (zeroed), the count
 *   goes back to 0 and the clock restarts. The test is made at that count
 *   only, once per wait.
 *   Time and cancel are tested only when no byte is waiting: a line that
 *   never falls silent keeps the wait going. With seconds <= 0 and no reply
 *   only a cancel ends it.
 *   Precondition: `buffer` holds 4096 bytes. At most 4095 reply bytes are
 *   kept; later bytes of a reply that never pauses are taken from the line
 *   and dropped (they still keep the silence window open). The library does
 *   not terminate the reply: zero-fill the buffer beforehand for a
 *   NUL-terminated text.
 * VatroBT_PollResponse: always 1 (also with no port open).
 * VatroBT_CmdCancel: makes a running or the next wait return 0 as soon as no
 *   byte is waiting; stays set until the next command is sent. Any thread. */
COMWIRE_API int VatroBT_CmdPk(const uint8_t *bytes, uint32_t length);
COMWIRE_API int VatroBT_WaitResponse(uint8_t *buffer, int32_t *length, int32_t seconds);
COMWIRE_API int VatroBT_PollResponse(void);
COMWIRE_API void VatroBT_CmdCancel(void);

/* ---- Framed packet protocol --------------------------------------------
 * Frames: STX 0x02, length L (16 bits, most significant first), L bytes of
 * body, ETX 0x03, and a check byte: the exclusive-or of the length, body and
 * ETX (AppendBcc of trailsum, type 27 for Rendox_, 25 for Gantel_; the two
 * give identical frames).
 * Rendox_Cmd: body = the two bytes at `command` in memory order (no swap),
 *   then `n` data bytes; n + 7 bytes on the line, at most 2072 (n <= 2065).
 * Rendox_CmdPk: body = `n` bytes as given; n + 5 on the line (n <= 2067).
 *   Both: 1 queued; 0 no port open, too long, or refused. They drop unread
 *   received bytes first and start the clock as VatroBT_CmdPk does.
 * Rendox_WaitResponse: collects a reply into `buffer`, count in *length.
 *   1: the first byte was NAK 0x15 (length 1), or L + 5 bytes arrived, L
 *   being bytes 1-2 most significant first (neither ETX nor check byte are
 *   verified: use BCCConfirm). 0: time-out as for VatroBT_WaitResponse (bytes
 *   so far counted), or cancelled (*length 0); both are tested on every pass.
 *   A reply whose length never matches ends only by time-out or cancel.
 *   Precondition: room for L + 5 bytes (up to 65540).
 * The Gantel_ functions are the same with type 25; the Poll and Cancel
 * functions of both families are those of the AT transport. */
COMWIRE_API int Rendox_Cmd(const uint16_t *command, const uint8_t *data, uint32_t n);
COMWIRE_API int Rendox_CmdPk(const uint8_t *body, uint32_t n);
COMWIRE_API int Rendox_WaitResponse(uint8_t *buffer, int32_t *length, int32_t seconds);
COMWIRE_API int Rendox_PollResponse(void);
COMWIRE_API void Rendox_CmdCancel(void);
COMWIRE_API int Gantel_Cmd(const uint16_t *command, const uint8_t *data, uint32_t n);
COMWIRE_API int Gantel_CmdPk(const uint8_t *body, uint32_t n);
COMWIRE_API int Gantel_WaitResponse(uint8_t *buffer, int32_t *length, int32_t seconds);
COMWIRE_API int Gantel_PollResponse(void);
COMWIRE_API void Gantel_CmdCancel(void);

#ifdef __cplusplus
}
#endif
#endif /* COMWIRE_H */
