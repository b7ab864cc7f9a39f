#include <QApplication>

#include "vatrolink_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return RunVatrolink();
}
