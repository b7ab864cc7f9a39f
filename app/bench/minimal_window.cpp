// The reference for the start-up benchmark: the smallest Qt Widgets program
// that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(802, 585);
  window.show();
  return app.exec();
}
