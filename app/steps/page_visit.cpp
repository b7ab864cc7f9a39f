/*
 * Keeps a stack of running visits and a leave counter. Each visit records the counter when it is
 * built, and Left() compares against it. A cancel reaches the transport only for the innermost
 * visit; outer visits are marked due, and EndDueWaits delivers the cancel once they are innermost
 * again.
 */
#include "page_visit.h"

#include <algorithm>
#include <vector>

#include "comwire.h"

namespace {
uint32_t g_page_leave_count = 0;          // window thread only
std::vector<const PageVisit*> g_visits;  // running visits, innermost last; window thread only

bool Innermost(const PageVisit* visit) { return !g_visits.empty() && g_visits.back() == visit; }
}  // namespace

PageVisit::PageVisit() : start_(g_page_leave_count) { g_visits.push_back(this); }

PageVisit::~PageVisit() {
  const auto it = std::find(g_visits.rbegin(), g_visits.rend(), this);
  // The search runs from the back, where the innermost visit sits. std::next(it).base() is the
  // forward iterator to the same element.
  if (it != g_visits.rend()) g_visits.erase(std::next(it).base());
}

bool PageVisit::Left() const { return g_page_leave_count != start_; }

void PageVisit::CancelWait() const {
  if (Innermost(this)) {
    VatroBT_CmdCancel();
  } else {
    // Cancelling now would end the wait of the visit running above this one.
    cancel_due_ = true;
  }
}

void LeavePage() {
  ++g_page_leave_count;
  // Only the innermost wait ends now; outer visits see the raised counter in EndDueWaits as the
  // nesting unwinds.
  if (!g_visits.empty()) VatroBT_CmdCancel();
}

uint32_t PageLeaveCount() { return g_page_leave_count; }

void EndDueWaits() {
  if (g_visits.empty()) return;
  const PageVisit* visit = g_visits.back();
  if (visit->Left() || visit->cancel_due_) {
    // The flag is cleared so a due cancel is delivered once.
    visit->cancel_due_ = false;
    VatroBT_CmdCancel();
  }
}
