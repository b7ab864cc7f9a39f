// Hands the window thread's event dispatch to comwire, so that every wait of
// the serial library (and DelayWithMessages built on it) keeps the window
// responsive: the wait blocks in the window thread's event dispatcher until an
// event, the library's wake-up (bytes arrived) or its deadline, never spinning.
#pragma once

struct Session;

// Window thread; call after the QApplication exists.
void InstallComwireDispatch();
// The session whose cancel scopes the waits serve (Session::EndDueWaits after
// every dispatch): the main window's while it exists, a test's own. nullptr:
// none. Installs the dispatch when it is not yet. Window thread.
void DispatchWaitsOf(Session* session);
// Before the QApplication goes away.
void RemoveComwireDispatch();
