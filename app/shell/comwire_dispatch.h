// Hands the window thread's event dispatch to comwire, so that every wait of
// the serial library (and DelayWithMessages built on it) keeps the window
// responsive: the wait blocks in the window thread's event dispatcher until an
// event, the library's wake-up (bytes arrived) or its deadline, never spinning.
#pragma once

// Window thread; call after the QApplication exists.
void InstallComwireDispatch();
// Before the QApplication goes away.
void RemoveComwireDispatch();
