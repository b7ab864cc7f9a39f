// The radio shared by the virtual modules of one process. See radio.h.
#include "radio.h"

#include <unistd.h>

namespace vmod {

Radio& Radio::Get() {
  // Never destroyed: a module thread may outlive static destruction order.
  static Radio* radio = new Radio;
  return *radio;
}

Radio::Entry* Radio::Find(uint64_t id) {
  for (Entry& e : entries_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

const Radio::Entry* Radio::Find(uint64_t id) const {
  return const_cast<Radio*>(this)->Find(id);
}

// Only a module that is not in the slave role and has auto-connect on gets armed, and it seeks the
// bond as read at this moment. Any other presence clears the seek.
void Radio::Arm(Entry& e) {
  const Presence& p = e.p;
  e.seek = !p.slave && p.auto_connect ? p.bond : std::string();
}

// Consecutive data events on the same link merge into one text, so a burst of Sends reaches the
// module as one event. Other kinds are always appended. Every post writes 1 to the module's wake
// descriptor, and the result of that write is ignored.
void Radio::Post(Entry& e, RadioEvent ev) {
  if (ev.kind == RadioEvent::Kind::kData && !e.inbox.empty() &&
      e.inbox.back().kind == RadioEvent::Kind::kData && e.inbox.back().link == ev.link) {
    e.inbox.back().text += ev.text;
  } else {
    e.inbox.push_back(std::move(ev));
  }
  uint64_t one = 1;
  ssize_t r = ::write(e.wake_fd, &one, sizeof one);
  (void)r;
}

// Posts kLinked only to b, the side being linked to. Callers tell a themselves: Match posts to it,
// and Connect returns the link id. Links and entries share one counter starting at 1, so no id
// handed out is 0.
uint64_t Radio::Link(Entry& a, Entry& b) {
  uint64_t link = next_id_++;
  a.link = b.link = link;
  a.peer = b.id;
  b.peer = a.id;
  // A link ends the search for the bond until the next radio start.
  a.seek.clear();
  b.seek.clear();
  Post(b, {RadioEvent::Kind::kLinked, link, a.p.address});
  return link;
}

// The other end is cleared only while it still holds this same link. That way a stale peer id
// never ends a newer link of that module, and the other end learns of the drop through kDropped.
void Radio::EndLink(Entry& e) {
  if (!e.link) return;
  Entry* other = Find(e.peer);
  if (other && other->link == e.link) {
    Post(*other, {RadioEvent::Kind::kDropped, e.link, {}});
    other->link = 0;
    other->peer = 0;
  }
  e.link = 0;
  e.peer = 0;
}

// Runs after every join and publish. For each armed, unlinked, available entry, only the first
// other entry with the sought address is considered. It links only if that entry is an available,
// unlinked slave whose bond is the seeker's own address. Otherwise the seek stays armed for a
// later pass.
void Radio::Match() {
  for (Entry& e : entries_) {
    if (e.seek.empty() || e.link || !e.p.available) continue;
    for (Entry& t : entries_) {
      if (t.id == e.id || t.p.address != e.seek) continue;
      if (t.p.slave && t.p.available && !t.link && t.p.bond == e.p.address) {
        uint64_t link = Link(e, t);
        Post(e, {RadioEvent::Kind::kLinked, link, t.p.address});
      }
      break;  // the first module with that address answers
    }
  }
}

uint64_t Radio::Join(int wake_fd, const Presence& p) {
  std::lock_guard<std::mutex> lock(mu_);
  Entry e;
  e.id = next_id_++;
  e.wake_fd = wake_fd;
  e.p = p;
  Arm(e);
  entries_.push_back(std::move(e));
  uint64_t id = entries_.back().id;
  // Matching after the push lets the newcomer be either the seeker or the target, whichever joined
  // first.
  Match();
  return id;
}

void Radio::Leave(uint64_t id) {
  std::lock_guard<std::mutex> lock(mu_);
  Entry* e = Find(id);
  if (!e) return;
  EndLink(*e);
  // The index comes from the entry's position in the vector; EndLink has already notified the
  // peer.
  entries_.erase(entries_.begin() + (e - entries_.data()));
}

void Radio::Publish(uint64_t id, const Presence& p, bool restarted) {
  std::lock_guard<std::mutex> lock(mu_);
  Entry* e = Find(id);
  if (!e) return;
  e->p = p;
  // Only a restart re-arms. A plain publish keeps whatever seek is left, and a seek is cleared
  // only by a link.
  if (restarted) Arm(*e);
  Match();
}

std::vector<RemoteDevice> Radio::Discoverable(uint64_t id) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<RemoteDevice> found;
  for (const Entry& e : entries_) {
    if (e.id != id && e.p.discoverable) found.push_back({e.p.address, e.p.name});
  }
  return found;
}

uint64_t Radio::Connect(uint64_t id, const std::string& address) {
  std::lock_guard<std::mutex> lock(mu_);
  Entry* e = Find(id);
  if (!e || e->link) return 0;
  for (Entry& t : entries_) {
    if (t.id == id || t.p.address != address) continue;
    // The first entry with the address decides. If it cannot take a link, Connect returns 0
    // without trying later entries that share that address.
    if (!t.p.slave || !t.p.available || t.link) return 0;
    return Link(*e, t);
  }
  return 0;
}

void Radio::Send(uint64_t id, uint64_t link, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  Entry* e = Find(id);
  // Bytes sent on a link that is not this entry's current one, for example after a drop, are
  // discarded silently.
  if (!e || !link || e->link != link) return;
  if (Entry* other = Find(e->peer)) Post(*other, {RadioEvent::Kind::kData, link, bytes});
}

void Radio::Drop(uint64_t id, uint64_t link) {
  std::lock_guard<std::mutex> lock(mu_);
  Entry* e = Find(id);
  if (e && link && e->link == link) EndLink(*e);
}

std::vector<RadioEvent> Radio::Take(uint64_t id) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<RadioEvent> events;
  // Swapping empties the inbox, so each event is handed out once; an unknown id yields an empty
  // list.
  if (Entry* e = Find(id)) events.swap(e->inbox);
  return events;
}

std::string Radio::PeerOf(uint64_t id) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Entry* e = Find(id);
  const Entry* other = e && e->link ? Find(e->peer) : nullptr;
  return other ? other->p.address : std::string();
}

}  // namespace vmod
