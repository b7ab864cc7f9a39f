// Tools > Find Module Line...: a small notice that shows which line the
// search is trying, with a Cancel button, while the window-free line finder
// (line_finder.h) runs on the window thread. The search's waits keep the
// window alive, so Cancel is heard in the middle of a try.
#pragma once

#include <QDialog>

#include "line_finder.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CFindLineDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFindLineDlg(QWidget* parent);

  // Shows the notice, searches `com_name` and hides the notice. *found holds
  // the line on kFound.
  LineSearchResult Search(const char* com_name, PortLineSettings* found);

  QLabel* m_title;
  QLabel* m_tryText;
  QProgressBar* m_progress;
  QPushButton* m_cancel;

  // Escape and the window's close box: as Cancel. The notice stays up (and
  // the window blocked) until the search has ended, within a try's window.
  void reject() override;

 private:
  static bool OnTry(void* dialog, int index, int total, const PortLineSettings& line);
  bool m_cancelled = false;
  LineSearch m_search;
};
