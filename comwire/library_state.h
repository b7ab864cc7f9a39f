// All state of the library, in one record per process.
#pragma once

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "comwire.h"
#include "serial_device.h"

namespace comwire {

constexpr uint32_t kRingSize = 2068;      // holds up to 2067 unread bytes
constexpr uint32_t kPendingSize = 2072;   // longest single write
constexpr uint32_t kCommandSize = 4096;
constexpr uint32_t kMaxReadPass = 2048;   // bytes taken from the driver per read
constexpr uint32_t kSilenceMs = 500;      // an AT reply ends after this much quiet
constexpr uint64_t kNoDeadline = UINT64_MAX;

// The millisecond tick: start + (real time since base) * speed / 100.
struct Clock {
  std::mutex mutex;
  std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
  uint32_t start = 0;
  uint32_t speed_percent = 100;
};

// The caller's UI hooks, and the wake-up that blocked waits sleep on.
struct Host {
  std::mutex mutex;
  std::condition_variable cv;
  uint64_t sequence = 0;  // bumped on every wake-up
  int sleepers = 0;       // waits for bytes blocked right now
  gComDispatchFn dispatch = nullptr;
  gComWakeFn wake = nullptr;
  void* ctx = nullptr;
  std::thread::id owner;  // the thread that installed the dispatch
};

struct Library {
  Library();
  ~Library();  // closes a port still open when the library unloads

  // ---- Serial port
  PortSettings settings{};
  std::atomic<int> port_open{0};
  Device device;
  gComOpenError last_open_error{};  // why the last gComOpen failed

  // Receive ring: ReceiveThread owns the slots past ring_write and the write
  // index; the caller owns the read index. Publish with release, read with
  // acquire.
  uint8_t ring[kRingSize]{};
  std::atomic<uint32_t> ring_read{0};
  std::atomic<uint32_t> ring_write{0};
  // Set by ReceiveThread while the ring is full and it waits for room; the
  // caller kicks it after taking bytes. Read and written seq_cst on both
  // sides (with ring_read) so neither can miss the other.
  std::atomic<bool> rx_stalled{false};

  // The one queued write: 0 free, 1 queued, 2 being taken by TransmitThread.
  std::atomic<int> pending{0};
  uint32_t pending_length = 0;
  uint8_t pending_data[kPendingSize]{};
  uint8_t tx_buffer[kPendingSize]{};  // TransmitThread's copy while it writes

  std::atomic<bool> stopping{false};
  std::mutex tx_mutex;
  std::condition_variable tx_cv;
  std::thread receive_thread;
  std::thread transmit_thread;

  // ---- Command transports
  uint8_t command_buffer[kCommandSize]{};
  uint32_t command_start_time = 0;
  std::atomic<int> cancel_requested{0};

  Clock clock;
  Host host;
};

extern Library g;

// The current tick (gComTick).
uint32_t Tick();
// Wakes waits blocked in BlockFor: called when bytes arrive and on cancel.
void NotifyWaiters();
// Blocks the caller for at most `ticks` ticks of the clock (kNoDeadline: no
// limit), or, when the caller owns the UI dispatch, until the dispatch
// returns. With `wake_on_bytes` it also returns on NotifyWaiters, and at once
// when the ring holds a byte or a cancel is pending.
void BlockFor(uint64_t ticks, bool wake_on_bytes);
// Lets the caller's UI run for a moment without blocking.
void PumpMessages();
bool RingHasBytes();

// Command exchanges (both protocols): clears the cancel flag and starts the
// clock once a command is queued; the time-out rule of the waits (`seconds`
// 0 or less: none) and the ticks left until it fires.
void StartExchange();
bool TimedOut(int32_t seconds, uint32_t now);
uint64_t TicksToTimeout(int32_t seconds, uint32_t now);

}  // namespace comwire
