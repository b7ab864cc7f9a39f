// Runs the program's tests on Qt's offscreen platform, with a port map of
// their own (a fresh XDG_CONFIG_HOME) and the program's comwire dispatch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "comwire_dispatch.h"
#include "message_box.h"
#include "qt_host_ui.h"
#include "vatrolink_app.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config_home(QDir::tempPath() + QStringLiteral("/vatro-app-test-XXXXXX"));
  if (!config_home.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit());
  QApplication app(argc, argv);
  InitVatrolinkApp();
  InstallComwireDispatch();
  // The command layer's boxes go through the program's message boxes, as in
  // the program itself.
  QtHostUi host_ui;
  SetHostUi(&host_ui);
  // No test may hang on a box nobody answers: unexpected boxes are recorded.
  dlg::MessageRecorder unexpected_boxes;
  const int result = RUN_ALL_TESTS();
  SetHostUi(nullptr);
  RemoveComwireDispatch();
  return result;
}
