#include "session_bus_warmup.h"

#if VATRO_HAVE_QT_DBUS
#include <QDBusConnection>
#endif

SessionBusWarmup::SessionBusWarmup() {
#if VATRO_HAVE_QT_DBUS
  // The toolkit makes its bus connections thread-safe and keeps them for
  // every later caller.
  thread_ = std::thread([] { (void)QDBusConnection::sessionBus().isConnected(); });
#endif
}

SessionBusWarmup::~SessionBusWarmup() {
  if (thread_.joinable()) thread_.join();
}
