// main() of the page sequence benchmarks: the offscreen program with its
// comwire dispatch and message boxes, a port map and current directory of the
// run's own (a temporary folder named after `folder_prefix`), then every
// registered benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <filesystem>

#include "comwire_dispatch.h"
#include "qt_host_ui.h"
#include "vatrolink_app.h"

inline int RunPageBenchmarks(int argc, char** argv, const char* folder_prefix) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home(QDir::tempPath() + QLatin1Char('/') + QLatin1String(folder_prefix) +
                     QStringLiteral("-XXXXXX"));
  if (!home.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  std::filesystem::current_path(home.path().toStdString());
  QApplication app(argc, argv);
  InitVatrolinkApp();
  InstallComwireDispatch();
  QtHostUi host_ui;
  SetHostUi(&host_ui);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetHostUi(nullptr);
  RemoveComwireDispatch();
  return 0;
}
