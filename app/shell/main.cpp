#include <QApplication>

#include "font_warmup.h"
#include "session_bus_warmup.h"
#include "vatrolink_app.h"

int main(int argc, char** argv) {
  // The fonts load while the toolkit connects to the display.
  platform::FontWarmup fonts;
  QApplication app(argc, argv);
  fonts.Wait();
  // The session bus connects while the window is built.
  SessionBusWarmup bus;
  return RunVatrolink();
}
