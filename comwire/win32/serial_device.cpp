// Serial devices on Windows: overlapped I/O, the comm event wait and events.
//
// The receive thread sleeps in WaitForMultipleObjects on the stop event, the
// kick event and an overlapped WaitCommEvent for EV_RXCHAR, then reads what
// ClearCommError reports waiting. Writes are overlapped too and wait for
// their end, their time-out or Stop. Nothing polls.
#if defined(__MINGW32__)
#include <pthread.h>
#endif

#include "dcb_mapping.h"
#include "port_name.h"
#include "portmap.h"
#include "serial_device.h"

namespace comwire {
namespace os {
namespace {

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD kQueueSize = 4096;
// How long a close or a stop waits for the driver to end a request it was
// told to end (it does at once; the bound only keeps a broken driver from
// hanging the caller).
constexpr DWORD kEndRequestMs = 1000;

// Set when the DLL unloads because the process ends: every other thread has
// been ended by then.
bool g_process_ending = false;

void CloseOnce(HANDLE& h, HANDLE none) {
  if (h != none) CloseHandle(h);
  h = none;
}

// True when the system lists `name` as a serial port (the port exists even
// if its device does not open).
bool ListedPort(const char* name) {
  for (const portmap::PortEntry& port : portmap::ListPorts()) {
    if (port.com_name == name) return true;
  }
  return false;
}

// Why CreateFile refused the port.
void NoteOpenFailure(const PortSettings& s, const char* path, DWORD error, gComOpenError& why) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND:
      // Listed but not there: an adapter being removed, or a port whose
      // device is gone.
      SetOpenError(why, ListedPort(s.name) ? GCOM_OPEN_NO_DEVICE : GCOM_OPEN_NO_SUCH_PORT,
                   static_cast<int>(error));
      break;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION:  // another program has it open
      SetOpenError(why, GCOM_OPEN_BUSY, static_cast<int>(error));
      break;
    case ERROR_GEN_FAILURE: case ERROR_NOT_READY: case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
      SetOpenError(why, GCOM_OPEN_NO_DEVICE, static_cast<int>(error));
      break;
    default:
      SetOpenError(why, GCOM_OPEN_SYSTEM, static_cast<int>(error));
      break;
  }
  if (why.reason != GCOM_OPEN_NO_SUCH_PORT) CopyField(why.device, path);
}

// A wait or request ended with `error`. Aborted waits come from a changed
// event mask or a purge; one in a row is re-armed, a second means the driver
// keeps ending them and the line is treated as down, so the thread sleeps
// instead of spinning (a hung-up line first aborts the wait, then fails
// every call).
RxWait WaitFailed(Device& d, DWORD error) {
  if (error == ERROR_OPERATION_ABORTED && ++d.aborted_waits < 2) return RxWait::kKicked;
  return RxWait::kLineDown;
}

// Ends an overlapped request that is still under way and collects it, so
// its OVERLAPPED may be used again.
void EndRequest(Device& d, OVERLAPPED& request) {
  // CancelIoEx does not reach every driver's requests; a purge ends reads
  // and writes, a cleared event mask ends the comm event wait.
  if (!CancelIoEx(d.handle, &request)) {
    if (&request == &d.wait_request) {
      SetCommMask(d.handle, 0);
    } else {
      PurgeComm(d.handle, &request == &d.read_request ? PURGE_RXABORT : PURGE_TXABORT);
    }
  }
  if (WaitForSingleObject(request.hEvent, kEndRequestMs) == WAIT_OBJECT_0) {
    DWORD ignored;
    GetOverlappedResult(d.handle, &request, &ignored, FALSE);
  }
}

HANDLE ThreadHandle(std::thread& thread) {
#if defined(__MINGW32__)
  // std::thread runs on winpthreads here: its handle is a pthread_t.
  return pthread_gethandle(thread.native_handle());
#else
  return thread.native_handle();
#endif
}

}  // namespace

bool Open(Device& d, const PortSettings& s, gComOpenError& why) {
  // COM1 to COM9 open by their bare names; COM10 and up only through the
  // device namespace prefix.
  char path[50];
  WindowsDevicePath(s.name, path, sizeof path);
  d.handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0 /* not shared */, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (d.handle == INVALID_HANDLE_VALUE) {
    NoteOpenFailure(s, path, GetLastError(), why);
    return false;
  }
  d.saved = DCB{};
  d.saved.DCBlength = sizeof d.saved;
  if (!GetCommState(d.handle, &d.saved)) {  // a file or another device behind the name
    SetOpenError(why, GCOM_OPEN_NOT_A_TERMINAL, static_cast<int>(GetLastError()));
    CopyField(why.device, path);
    Close(d);
    return false;
  }
  GetCommTimeouts(d.handle, &d.saved_timeouts);
  d.stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  d.kick_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  d.wait_request = OVERLAPPED{};
  d.read_request = OVERLAPPED{};
  d.write_request = OVERLAPPED{};
  d.wait_request.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  d.read_request.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  d.write_request.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  d.wait_pending = false;
  d.aborted_waits = 0;
  if (d.stop_event == nullptr || d.kick_event == nullptr || d.wait_request.hEvent == nullptr ||
      d.read_request.hEvent == nullptr || d.write_request.hEvent == nullptr ||
      !SetCommMask(d.handle, EV_RXCHAR)) {
    SetOpenError(why, GCOM_OPEN_SYSTEM, static_cast<int>(GetLastError()));
    CopyField(why.device, path);
    Close(d);
    return false;
  }
  SetupComm(d.handle, kQueueSize, kQueueSize);
  PurgeComm(d.handle, kPurgeAll);
  COMMTIMEOUTS timeouts = LineTimeouts(s.baud);
  SetCommTimeouts(d.handle, &timeouts);

  DCB dcb = d.saved;
  ApplyLineSettings(dcb, s);
  if (!SetCommState(d.handle, &dcb)) {
    // A byte size or parity the device does not have: keep its own and set
    // the rest.
    KeepCharacterFormat(dcb, d.saved);
    SetCommState(d.handle, &dcb);
  }
  d.rts_raised = s.rts_on;
  return true;
}

void Close(Device& d) {
  if (d.handle != INVALID_HANDLE_VALUE) {
    if (d.wait_pending) EndRequest(d, d.wait_request);
    d.wait_pending = false;
    SetCommMask(d.handle, 0);
    PurgeComm(d.handle, kPurgeAll);
    SetCommTimeouts(d.handle, &d.saved_timeouts);
    SetCommState(d.handle, &d.saved);
  }
  CloseOnce(d.handle, INVALID_HANDLE_VALUE);
  CloseOnce(d.stop_event, nullptr);
  CloseOnce(d.kick_event, nullptr);
  CloseOnce(d.wait_request.hEvent, nullptr);
  CloseOnce(d.read_request.hEvent, nullptr);
  CloseOnce(d.write_request.hEvent, nullptr);
}

RxWait WaitReceive(Device& d, bool want_data) {
  if (want_data) {
    // The comm event reports bytes as they arrive; bytes that came while
    // the ring was full are already there and raise no new event.
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(d.handle, &errors, &status)) return RxWait::kLineDown;
    if (status.cbInQue > 0) return RxWait::kReadable;
    if (!d.wait_pending) {
      ResetEvent(d.wait_request.hEvent);
      d.wait_mask = 0;
      if (WaitCommEvent(d.handle, &d.wait_mask, &d.wait_request)) return RxWait::kReadable;
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) return WaitFailed(d, error);
      d.wait_pending = true;
    }
  }
  HANDLE handles[3] = {d.stop_event, d.kick_event, d.wait_request.hEvent};
  switch (WaitForMultipleObjects(want_data ? 3 : 2, handles, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
      return RxWait::kStopped;
    case WAIT_OBJECT_0 + 1:
      return RxWait::kKicked;
    case WAIT_OBJECT_0 + 2: {
      d.wait_pending = false;
      DWORD ignored;
      if (!GetOverlappedResult(d.handle, &d.wait_request, &ignored, FALSE)) {
        return WaitFailed(d, GetLastError());
      }
      d.aborted_waits = 0;
      return RxWait::kReadable;
    }
    default:
      return RxWait::kStopped;  // cannot wait at all: end rather than spin
  }
}

int32_t Read(Device& d, uint8_t* into, uint32_t max) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(d.handle, &errors, &status)) return -1;
  const DWORD want = status.cbInQue < max ? status.cbInQue : max;
  if (want == 0) return 0;
  ResetEvent(d.read_request.hEvent);
  if (!ReadFile(d.handle, into, want, nullptr, &d.read_request) && GetLastError() != ERROR_IO_PENDING) {
    return -1;
  }
  // The bytes are there, so the read ends at once (a second at most, by the
  // time-outs, should the driver's count have been wrong).
  DWORD got = 0;
  if (!GetOverlappedResult(d.handle, &d.read_request, &got, TRUE)) {
    const DWORD error = GetLastError();
    // A read that timed out without bytes fails with ERROR_TIMEOUT on some
    // systems (Windows reports success and 0 bytes).
    return error == ERROR_TIMEOUT || error == ERROR_OPERATION_ABORTED ? 0 : -1;
  }
  d.aborted_waits = 0;
  return static_cast<int32_t>(got);
}

bool WriteAll(Device& d, const uint8_t* data, uint32_t length) {
  if (length == 0) return true;
  ResetEvent(d.write_request.hEvent);
  if (!WriteFile(d.handle, data, length, nullptr, &d.write_request) && GetLastError() != ERROR_IO_PENDING) {
    return false;
  }
  // The driver holds the write while the line's flow control does, up to
  // the write time-out.
  HANDLE handles[2] = {d.stop_event, d.write_request.hEvent};
  if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
    EndRequest(d, d.write_request);  // the request must not outlive the close
    return false;
  }
  DWORD written = 0;
  const bool ended = GetOverlappedResult(d.handle, &d.write_request, &written, FALSE) != 0;
  if (!ended || written < length) {
    // Timed out (the request ends short, as a success on Windows and as
    // ERROR_SEM_TIMEOUT under Wine) or failed: what the driver still holds
    // of it must not reach the device once the line frees up.
    PurgeComm(d.handle, PURGE_TXABORT | PURGE_TXCLEAR);
    return false;
  }
  if (!d.rts_raised) {
    // RTS goes up once the first write has left, so that a line opened with
    // RTS off still signals ready after it first talked.
    EscapeCommFunction(d.handle, SETRTS);
    d.rts_raised = true;
  }
  return true;
}

void FlushInput(Device& d) {
  if (d.handle != INVALID_HANDLE_VALUE) PurgeComm(d.handle, PURGE_RXCLEAR);
}

void KickReceive(Device& d) { SetEvent(d.kick_event); }

void Stop(Device& d) { SetEvent(d.stop_event); }

void NameThread(std::thread& thread, const char* name) {
  // Windows 10 1607 and later; older systems keep their threads unnamed.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetThreadDescription")));
  if (set_description == nullptr) return;
  wchar_t wide[16] = {};
  for (size_t i = 0; i + 1 < sizeof wide / sizeof wide[0] && name[i] != '\0'; ++i) {
    wide[i] = static_cast<unsigned char>(name[i]);
  }
  set_description(ThreadHandle(thread), wide);
}

bool ThreadsOutliveUnload() { return !g_process_ending; }

}  // namespace os
}  // namespace comwire

// Runs before the library's static objects are destroyed. A process that
// ends with the port open has had the worker threads ended by the system;
// joining them here would hang the exit.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) comwire::os::g_process_ending = true;
  return TRUE;
}
