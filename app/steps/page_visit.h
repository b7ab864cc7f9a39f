// The operations the pages run, and the user leaving the page they run on.
//
// A handler that starts a sequence takes a PageVisit first and keeps it to
// its end. Visits nest: the waits of a sequence dispatch the window's events,
// so a handler of another page (after a tab change) can run to its end
// inside them. The transport's wait under way always belongs to the visit
// taken last (the innermost one).
//
// Ending a wait goes through the visit it belongs to: CancelWait() ends the
// visit's own wait, now when the visit is innermost, else as soon as the
// visits above it have returned, and never the exchange of another visit.
// Leaving the page (LeavePage) ends every running visit: each of them has
// Left(), and their waits end at once, one after the other as the nesting
// unwinds, so nothing more is sent from a page the user has left.
//
// Window thread only.
#pragma once

#include <cstdint>

class PageVisit {
 public:
  PageVisit();
  ~PageVisit();
  PageVisit(const PageVisit&) = delete;
  PageVisit& operator=(const PageVisit&) = delete;

  // The user has left the page since the visit began.
  bool Left() const;
  // Ends the visit's current (or next) wait, as the transport's cancel does,
  // without touching the wait of any other visit.
  void CancelWait() const;

 private:
  friend void EndDueWaits();
  uint32_t start_;
  mutable bool cancel_due_ = false;
};

// The user left the page shown: a tab change, File > Exit, the window
// closing. Every running visit has Left() from now on and its waits end.
void LeavePage();
uint32_t PageLeaveCount();

// Called by the window's event dispatch each time it returns into a wait:
// hands the innermost visit a cancel that is due to it (the visit was left,
// or its CancelWait came while another visit ran above it).
void EndDueWaits();
