// The port: open and close, the two worker threads, the receive ring and the
// one queued write.
#include <string.h>

#include <algorithm>
#include <system_error>

#include "library_state.h"
#include "port_name.h"

namespace comwire {

Library g;

Library::Library() {
  clock.start = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          clock.base.time_since_epoch()).count());
}

Library::~Library() {
  if (os::ThreadsOutliveUnload()) {
    gComClose();
    return;
  }
  // The system has ended the worker threads already (process exit on
  // Windows): a join could hang, and the system reclaims the port.
  if (receive_thread.joinable()) receive_thread.detach();
  if (transmit_thread.joinable()) transmit_thread.detach();
}

void SetOpenError(gComOpenError& why, int reason, int os_error) {
  why = gComOpenError{};
  why.reason = reason;
  why.os_error = os_error;
}

namespace {

uint32_t RingFree(uint32_t read, uint32_t write) {
  return (read + kRingSize - write - 1) % kRingSize;
}

// Moves the read index on after the caller took bytes; wakes ReceiveThread if
// it stopped reading for want of room.
void ReleaseSlots(uint32_t new_read) {
  g.ring_read.store(new_read, std::memory_order_seq_cst);
  if (g.rx_stalled.load(std::memory_order_seq_cst)) os::KickReceive(g.device);
}

void ReceiveThread() {
  bool line_up = true;
  bool more = false;  // the last read filled its space: more may be waiting
  while (!g.stopping.load(std::memory_order_acquire)) {
    const uint32_t write = g.ring_write.load(std::memory_order_relaxed);
    uint32_t free = RingFree(g.ring_read.load(std::memory_order_seq_cst), write);
    if (free == 0) {
      // Ring full: leave the bytes to the driver (and the line's flow
      // control) until the caller makes room. Nothing is lost.
      g.rx_stalled.store(true, std::memory_order_seq_cst);
      free = RingFree(g.ring_read.load(std::memory_order_seq_cst), write);
      if (free == 0 && os::WaitReceive(g.device, false) == os::RxWait::kStopped) break;
      g.rx_stalled.store(false, std::memory_order_seq_cst);
      continue;
    }
    if (!line_up) {
      // The device is gone: sleep until close.
      if (os::WaitReceive(g.device, false) == os::RxWait::kStopped) break;
      continue;
    }
    if (!more) {
      const os::RxWait event = os::WaitReceive(g.device, true);
      if (event == os::RxWait::kStopped) break;
      if (event == os::RxWait::kLineDown) line_up = false;
      if (event != os::RxWait::kReadable) continue;
    }
    const uint32_t room = std::min({free, kRingSize - write, kMaxReadPass});
    const int32_t n = os::Read(g.device, g.ring + write, room);
    more = n == static_cast<int32_t>(room);
    if (n < 0) line_up = false;
    if (n <= 0) continue;
    g.ring_write.store((write + static_cast<uint32_t>(n)) % kRingSize, std::memory_order_release);
    NotifyWaiters();
  }
}

void TransmitThread() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(g.tx_mutex);
      g.tx_cv.wait(lock, [] { return g.stopping.load() || g.pending.load() == 1; });
    }
    if (g.stopping.load()) break;
    int queued = 1;
    if (!g.pending.compare_exchange_strong(queued, 2)) continue;  // dropped by gComClear
    const uint32_t length = g.pending_length;
    memcpy(g.tx_buffer, g.pending_data, length);
    // The slot is free as soon as the bytes are copied; the caller may queue
    // the next write while this one goes out.
    g.pending.store(0, std::memory_order_release);
    // A failed write is not reported, as the interface promises.
    os::WriteAll(g.device, g.tx_buffer, length);
  }
}

void StopThreads() {
  {
    std::lock_guard<std::mutex> lock(g.tx_mutex);
    g.stopping.store(true);
  }
  g.tx_cv.notify_all();
  os::Stop(g.device);
  if (g.receive_thread.joinable()) g.receive_thread.join();
  if (g.transmit_thread.joinable()) g.transmit_thread.join();
}

}  // namespace
}  // namespace comwire

using namespace comwire;

extern "C" {

COMWIRE_API int gComOpen(const char* port_name, uint8_t data_bits, uint8_t parity, uint8_t stop_bits,
                         uint32_t baud, uint8_t flow_flags) {
  gComOpenError& why = g.last_open_error;
  SetOpenError(why, GCOM_OPEN_OK, 0);
  if (!IsComName(port_name)) {
    SetOpenError(why, GCOM_OPEN_BAD_NAME, 0);
    return 0;
  }
  // One port per process: whatever is open is closed first, whether or not
  // it is the same port.
  gComClose();

  PortSettings& s = g.settings;
  memset(s.name, 0, sizeof s.name);
  memcpy(s.name, port_name, strlen(port_name));
  s.data_bits = data_bits;
  s.parity = parity;
  s.stop_bits = stop_bits;
  s.baud = baud;
  s.flow_flags = flow_flags;
  s.dsr_flow = (flow_flags & 0x01) != 0;
  s.cts_flow = (flow_flags & 0x02) != 0;
  s.rts_on = (flow_flags & 0x04) != 0;
  s.xon_xoff = (flow_flags & 0x08) != 0;
  if (baud == 0) {  // would hang the line up
    SetOpenError(why, GCOM_OPEN_BAD_SETTINGS, 0);
    return 0;
  }

  if (!os::Open(g.device, s, why)) return 0;
  // Bytes a closed port left unread belong to that port: the new one starts
  // with an empty ring. No thread runs yet, so both indexes are ours.
  g.ring_read.store(0);
  g.ring_write.store(0);
  g.stopping.store(false);
  g.rx_stalled.store(false);
  g.pending.store(0);
  g.port_open.store(1);
  try {
    g.receive_thread = std::thread(ReceiveThread);
    g.transmit_thread = std::thread(TransmitThread);
    os::NameThread(g.receive_thread, "comwire-rx");
    os::NameThread(g.transmit_thread, "comwire-tx");
  } catch (const std::system_error& e) {
    SetOpenError(why, GCOM_OPEN_SYSTEM, e.code().value());
    g.port_open.store(0);
    StopThreads();
    os::Close(g.device);
    return 0;
  }
  return 1;
}

COMWIRE_API int gComLastOpenError(gComOpenError* detail) {
  if (detail != nullptr) *detail = g.last_open_error;
  return g.last_open_error.reason;
}

COMWIRE_API const char* gComOpenErrorText(int reason) {
  switch (reason) {
    case GCOM_OPEN_OK: return "no error";
    case GCOM_OPEN_BAD_NAME: return "not a port name (COM1 to COM99)";
    case GCOM_OPEN_NO_SUCH_PORT: return "no such port";
    case GCOM_OPEN_NO_DEVICE: return "device not present";
    case GCOM_OPEN_NO_PERMISSION: return "no permission to use the device";
    case GCOM_OPEN_BUSY: return "device busy";
    case GCOM_OPEN_NOT_A_TERMINAL: return "not a serial device";
    case GCOM_OPEN_BAD_SETTINGS: return "line settings refused";
    case GCOM_OPEN_SYSTEM: return "system error";
    default: return "unknown reason";
  }
}

COMWIRE_API int gComClose(void) {
  if (g.port_open.load() == 0) return 1;
  g.port_open.store(0);
  // Both threads have ended before the device goes, so a new open never meets
  // an old thread.
  StopThreads();
  g.rx_stalled.store(false);
  g.pending.store(0);  // a write not yet taken is dropped with the port
  os::Close(g.device);
  return 1;
}

COMWIRE_API int gComStatus(void) { return g.port_open.load() != 0 ? 1 : 0; }

COMWIRE_API int gComClear(void) {
  int queued = 1;
  g.pending.compare_exchange_strong(queued, 0);
  // Bytes a full ring held back in the driver go first, while ReceiveThread
  // still waits for room and cannot take them.
  if (g.port_open.load() != 0) os::FlushInput(g.device);
  // Drop unread bytes by catching the read index up with the write index;
  // ReceiveThread's index is left alone, so an append under way stays whole.
  ReleaseSlots(g.ring_write.load(std::memory_order_acquire));
  return 0;
}

COMWIRE_API int gComWrite(const uint8_t* data, uint32_t length) {
  if (g.port_open.load() == 0 || length > kPendingSize || (data == nullptr && length != 0)) return 0;
  if (g.pending.load(std::memory_order_acquire) != 0) return 0;
  g.pending_length = length;
  if (length != 0) memcpy(g.pending_data, data, length);
  g.pending.store(1, std::memory_order_release);
  { std::lock_guard<std::mutex> lock(g.tx_mutex); }
  g.tx_cv.notify_one();
  return 1;
}

COMWIRE_API int gComRead(uint8_t* destination) {
  if (destination == nullptr) return 0;
  uint32_t read = g.ring_read.load(std::memory_order_relaxed);
  const uint32_t write = g.ring_write.load(std::memory_order_acquire);
  int count = 0;
  while (read != write) {
    const uint32_t run = (write > read ? write : kRingSize) - read;
    memcpy(destination + count, g.ring + read, run);
    count += static_cast<int>(run);
    read = (read + run) % kRingSize;
  }
  if (count != 0) ReleaseSlots(read);
  return count;
}

COMWIRE_API int gComReadByte(uint8_t* destination) {
  if (destination == nullptr) return 0;
  const uint32_t read = g.ring_read.load(std::memory_order_relaxed);
  if (read == g.ring_write.load(std::memory_order_acquire)) return 0;
  *destination = g.ring[read];
  ReleaseSlots((read + 1) % kRingSize);
  return 1;
}

}  // extern "C"
