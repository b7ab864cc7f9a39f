// The far end of a serial line for tests under Wine: a pseudo-terminal that
// the line peer (winetest/line_peer) holds on the Linux side, driven over a
// loopback connection. The same class as pty_module.h on Linux.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "line_state.h"


// DTR and RTS as the port last set them (through the modem-line shim).
struct ModemLines {
  int dtr = -1;  // -1: never set
  int rts = -1;
};

class PtyModule {
 public:
  // Opens a pseudo-terminal for `com_name` on the peer; the Wine prefix maps
  // the name to it.
  explicit PtyModule(const std::string& com_name) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
    started_ = true;
    const char* where = std::getenv("COMWIRE_LINE_PEER");  // "127.0.0.1:<port>"
    const char* colon = where != nullptr ? std::strrchr(where, ':') : nullptr;
    if (colon == nullptr) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(colon + 1)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock_ == INVALID_SOCKET ||
        connect(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      return;
    }
    BOOL one = TRUE;
    setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    ok_ = Request('O', com_name, &slave_);
  }
  ~PtyModule() {
    // The line goes before the next test's line of the same name comes.
    if (ok_) Request('C', "");
    if (sock_ != INVALID_SOCKET) closesocket(sock_);
    if (started_) WSACleanup();
  }
  PtyModule(const PtyModule&) = delete;
  PtyModule& operator=(const PtyModule&) = delete;

  bool ok() const { return ok_; }
  const std::string& slave() const { return slave_; }

  void Send(const std::string& bytes) { Request('S', bytes); }
  void Send(const void* data, size_t size) { Send(std::string(static_cast<const char*>(data), size)); }

  // What the port sent, `size` bytes, or fewer if `timeout_ms` passes first.
  std::string Receive(size_t size, int timeout_ms = 3000) {
    std::string got;
    Request('R', Words({static_cast<uint32_t>(size), static_cast<uint32_t>(timeout_ms)}), &got);
    return got;
  }

  // Closes the master: the port sees a hang-up.
  void Hangup() { Request('H', ""); }

  LineState Line() {
    std::string reply;
    LineState line;
    if (!Request('T', "", &reply) || reply.size() != 24) return line;
    line.baud = Word(reply, 0);
    line.two_stop_bits = Word(reply, 1) != 0;
    line.cts_flow = Word(reply, 2) != 0;
    line.xon = Word(reply, 3) != 0;
    line.xoff = Word(reply, 4) != 0;
    line.raw = Word(reply, 5) != 0;
    return line;
  }

  // Bytes that arrived on the port's side and were not read from the
  // device yet; -1 when unknown.
  int InputQueued() {
    std::string reply;
    return Request('Q', "", &reply) && reply.size() == 4 ? static_cast<int>(Word(reply, 0)) : -1;
  }

  // CTS low for `ms` milliseconds, then up again (0: up now). While it is
  // low a port with CTS output flow cannot send.
  bool HoldCts(uint32_t ms) { return Request('F', Words({ms})); }

  ModemLines Lines() {
    std::string reply;
    ModemLines lines;
    if (Request('M', "", &reply) && reply.size() == 8) {
      lines.dtr = Word(reply, 0) == UINT32_MAX ? -1 : static_cast<int>(Word(reply, 0));
      lines.rts = Word(reply, 1) == UINT32_MAX ? -1 : static_cast<int>(Word(reply, 1));
    }
    return lines;
  }

 private:
  static std::string Words(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
  }
  static uint32_t Word(const std::string& bytes, size_t index) {
    uint32_t w;
    std::memcpy(&w, bytes.data() + 4 * index, 4);
    return w;
  }

  bool SendAll(const char* p, size_t size) {
    while (size > 0) {
      const int n = send(sock_, p, static_cast<int>(size < 65536 ? size : 65536), 0);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool ReceiveAll(char* p, size_t size) {
    while (size > 0) {
      const int n = recv(sock_, p, static_cast<int>(size < 65536 ? size : 65536), 0);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  // One request and its reply; false when the peer failed it or is gone.
  bool Request(char op, const std::string& body, std::string* reply = nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sock_ == INVALID_SOCKET) return false;
    char head[5] = {op};
    const uint32_t size = static_cast<uint32_t>(body.size());
    std::memcpy(head + 1, &size, 4);
    if (!SendAll(head, sizeof head) || !SendAll(body.data(), body.size())) return false;
    if (!ReceiveAll(head, sizeof head)) return false;
    uint32_t reply_size;
    std::memcpy(&reply_size, head + 1, 4);
    std::string payload(reply_size, '\0');
    if (!ReceiveAll(payload.data(), reply_size)) return false;
    if (reply != nullptr) *reply = std::move(payload);
    return head[0] == 0;
  }

  std::mutex mutex_;
  SOCKET sock_ = INVALID_SOCKET;
  bool started_ = false;
  bool ok_ = false;
  std::string slave_;
};
