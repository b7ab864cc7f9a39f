// The air between the virtual modules of one process: who can be found, who
// is linked to whom, and the bytes on each link.
//
// Lock order: a module calls the radio with its own lock held; the radio
// never calls a module. It hands a module what happened to it through the
// module's inbox and wakes the module's thread with a write to its eventfd,
// which the module drains (Take) under its own lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "virtual_module.h"

namespace vmod {

// What happened to a module on the radio, in order.
struct RadioEvent {
  enum class Kind {
    kLinked,   // another module linked to this one; `text`: its address
    kData,     // bytes from the other end of `link`
    kDropped,  // the other end ended `link`
  };
  Kind kind;
  uint64_t link;
  std::string text;
};

class Radio {
 public:
  // What the other modules see of one module.
  struct Presence {
    std::string address;  // "00-1A-7D-DA-71-13"
    std::string name;
    std::string bond;  // bonded address, normalised; "" for none
    bool discoverable = false;
    bool slave = false;         // accepts links (the slave role)
    bool auto_connect = false;  // connects to its bond by itself
    bool available = false;     // in command mode: can take a link
  };

  // The radio of this process.
  static Radio& Get();

  // A module switches its radio on (its radio starts: the auto-connect is
  // armed). Returns its id, never 0.
  uint64_t Join(int wake_fd, const Presence& p);
  // The module is gone; its link, if any, drops.
  void Leave(uint64_t id);
  // The module's presence now; `restarted` when its radio just started again.
  void Publish(uint64_t id, const Presence& p, bool restarted);

  // The discoverable modules other than `id`, in the order they joined.
  std::vector<RemoteDevice> Discoverable(uint64_t id) const;
  // Links `id` to the module with `address`; the link's id, or 0 when that
  // module is not there, is not in the slave role or is busy.
  uint64_t Connect(uint64_t id, const std::string& address);
  // Bytes from `id` over `link` to the other end (dropped if the link ended).
  void Send(uint64_t id, uint64_t link, const std::string& bytes);
  // `id` ends `link`; the other end gets kDropped.
  void Drop(uint64_t id, uint64_t link);
  // The events for `id` since the last call.
  std::vector<RadioEvent> Take(uint64_t id);
  // Address of the module `id` is linked to, "" when none.
  std::string PeerOf(uint64_t id) const;

 private:
  struct Entry {
    uint64_t id = 0;
    int wake_fd = -1;
    Presence p;
    std::string seek;  // armed auto-connect: the bond read at radio start
    uint64_t link = 0;
    uint64_t peer = 0;
    std::vector<RadioEvent> inbox;
  };

  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  static void Arm(Entry& e);
  void Post(Entry& e, RadioEvent ev);
  uint64_t Link(Entry& a, Entry& b);
  void EndLink(Entry& e);
  void Match();

  mutable std::mutex mu_;
  std::vector<Entry> entries_;  // in the order they joined
  uint64_t next_id_ = 1;        // for entries and links alike
};

}  // namespace vmod
