/*
 * comwire: one serial port per process, an AT command transport and a framed
 * packet protocol.
 *
 * (Full manual to be completed by the library's implementation: thread-safety
 * contract, every export's arguments, results and preconditions.)
 *
 * All exports use plain C names. Integer results: 1 success, 0 failure,
 * unless an export says otherwise.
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

/* ---- Serial port ------------------------------------------------------ */
COMWIRE_API int gComOpen(const char *port_name, uint8_t data_bits, uint8_t parity,
                         uint8_t stop_bits, uint32_t baud, uint8_t flow_flags);
COMWIRE_API int gComClose(void);
COMWIRE_API int gComStatus(void);
COMWIRE_API int gComClear(void);
COMWIRE_API int gComWrite(const uint8_t *data, uint32_t length);
COMWIRE_API int gComRead(uint8_t *destination);
COMWIRE_API int gComReadByte(uint8_t *destination);

/* ---- Host integration --------------------------------------------------
 * gComSetDispatch: the program hands over its UI message dispatch.
 *   dispatch(ctx, max_wait_ms): dispatch pending UI messages; when none is
 *     pending, block until one arrives, wake(ctx) is called, or max_wait_ms
 *     real milliseconds pass.
 *   wake(ctx): thread-safe; makes a blocked dispatch return early. The
 *     receive thread calls it when bytes arrive.
 *   Pass NULLs to remove it; the waits then simply block.
 * gComTick: the library's 32-bit wrapping millisecond tick (what its waits
 *   measure). Callers that time their own pauses use it too.
 * gComDelay: waits `ms` milliseconds of gComTick while dispatching UI
 *   messages (checks for messages at least once, also for 0 ms).
 * gComSetTestClock: TEST HOOK, the program never calls it. Restarts the tick
 *   at start_tick and runs it speed_percent/100 times as fast as real time
 *   (100 = real time). Waits convert their remaining ticks to real time.  */
typedef int (*gComDispatchFn)(void *ctx, uint32_t max_wait_ms);
typedef void (*gComWakeFn)(void *ctx);
COMWIRE_API void gComSetDispatch(gComDispatchFn dispatch, gComWakeFn wake, void *ctx);
COMWIRE_API uint32_t gComTick(void);
COMWIRE_API void gComDelay(uint32_t ms);
COMWIRE_API void gComSetTestClock(uint32_t start_tick, uint32_t speed_percent);

/* ---- AT command transport ---------------------------------------------- */
COMWIRE_API int VatroBT_CmdPk(const uint8_t *bytes, uint32_t length);
COMWIRE_API int VatroBT_WaitResponse(uint8_t *buffer, int32_t *length, int32_t seconds);
COMWIRE_API int VatroBT_PollResponse(void);
COMWIRE_API void VatroBT_CmdCancel(void);

/* ---- Framed packet protocol -------------------------------------------- */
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
