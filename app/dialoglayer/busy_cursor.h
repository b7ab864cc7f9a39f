// The wait cursor over windows whose owner reports "busy".
//
// A watched widget shows the system wait cursor while its predicate returns
// true and its own cursor otherwise. The predicate is consulted on every mouse
// move and button event inside the widget and on every Sync() (the program's
// waits call it each time they dispatch events), so the cursor follows a
// plain flag that long sequences set and clear.
#pragma once

#include <functional>

class QWidget;

namespace dlg {

void WatchBusyCursor(QWidget* widget, std::function<bool()> busy);
// Brings every watched widget's cursor in line with its predicate.
void SyncBusyCursors();

}  // namespace dlg
