/*
 * Looks for the manual in the current directory, then in the program's installed place, and hands
 * the first regular file to the desktop viewer or, while one is alive, to the innermost
 * ManualOpenRecorder. Recorders form a stack through g_recorder and outer_, so they must be
 * destroyed in reverse order of construction.
 */
#include "user_manual.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
constexpr char kManualName[] = "Vatrolink_manual.pdf";
ManualOpenRecorder* g_recorder = nullptr;
}  // namespace

QString FindUserManual(const QString& current_dir, const QString& program_dir) {
  const QString candidates[] = {
      QDir(current_dir).absoluteFilePath(QLatin1String(kManualName)),
#if defined(_WIN32)
      QDir(program_dir).absoluteFilePath(QLatin1String(kManualName)),
#else
      QDir(program_dir).absoluteFilePath(QStringLiteral("../share/doc/vatrolink/") + QLatin1String(kManualName)),
#endif
  };
  for (const QString& path : candidates) {
    const QFileInfo file(path);
    // isFile() skips a folder of the manual's name; cleanPath() folds the "/bin/.." away.
    if (file.isFile()) return QDir::cleanPath(file.absoluteFilePath());
  }
  return {};
}

void OpenUserManual() {
  const QString manual = FindUserManual(QDir::currentPath(), QCoreApplication::applicationDirPath());
  if (manual.isEmpty()) return;
  if (g_recorder != nullptr) {
    g_recorder->opened_ << manual;
    return;
  }
  // The result is not looked at: a missing viewer stays silent too.
  QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

ManualOpenRecorder::ManualOpenRecorder() : outer_(g_recorder) { g_recorder = this; }
ManualOpenRecorder::~ManualOpenRecorder() { g_recorder = outer_; }
