// The wait notice ("Wait," "Now Processing..."): a small window without
// title bar that stays above ordinary windows. The settings page owns the one
// instance, shows it while it writes or resets the module and hides it after.
//
// While a sequence runs the notice shows how far it is: a progress bar and
// the step line ("Step 4 of 15: ATN"). The page feeds it through the
// sequences' step hook (sequence_progress.h) with OnSequenceStep.
#pragma once

#include <QFont>

#include "dialog.h"

class QLabel;
class QProgressBar;

class CMessageDlg : public dlg::Dialog {
  Q_OBJECT
 public:
  explicit CMessageDlg(QWidget* parent);

  // A sequence of `total_steps` commands begins: empty bar, no step line.
  void Begin(int total_steps);
  // Command `index` (1 to the total) is about to be sent.
  void Step(int index, const char* command);
  // The sequence is over: the notice hides and forgets its progress.
  void End();

  // A SequenceStepHook: `notice` is the CMessageDlg; step 0 begins.
  static void OnSequenceStep(void* notice, int step, int total, const char* command);

  QProgressBar* m_progress;
  QLabel* m_stepText;

 private:
  QFont m_font;
  int m_total = 0;
};
