// Help > User Manual: which copy of Vatrolink_manual.pdf the desktop's viewer
// gets, and a seam for tests.
//
// The copy in the current directory comes first, as the program always did;
// then the one installed with the program, share/doc/vatrolink/ beside its
// bin/ folder (in a build tree the build puts its copy there too; on Windows
// the copy beside the program). Without
// any copy, or without a viewer, nothing happens and nothing is shown.
#pragma once

#include <QString>
#include <QStringList>

// The manual to open for a program running in `current_dir` from the folder
// `program_dir`; empty when there is none.
QString FindUserManual(const QString& current_dir, const QString& program_dir);

// Opens FindUserManual() of this process with the desktop's viewer.
void OpenUserManual();

// While alive, OpenUserManual() records the file it would hand to the viewer
// instead of starting it (innermost recorder wins). Window thread only.
class ManualOpenRecorder {
 public:
  ManualOpenRecorder();
  ~ManualOpenRecorder();
  ManualOpenRecorder(const ManualOpenRecorder&) = delete;
  ManualOpenRecorder& operator=(const ManualOpenRecorder&) = delete;

  // Absolute paths, one per OpenUserManual() that found a manual.
  const QStringList& Opened() const { return opened_; }

 private:
  friend void OpenUserManual();
  QStringList opened_;
  ManualOpenRecorder* outer_;
};
