/*
 * Searches the module line at a port page's chosen COM entry and applies what it finds. It stops
 * first without a box when there is no page or an operation runs, and with one when a port is open
 * or no entry is chosen. A found line goes into the session's PortSelection and list positions,
 * then to the page. Every other result except cancel gets its own box.
 */
#include "find_line_runner.h"

#include <QComboBox>
#include <QString>

#include <cstring>

#include "baud_rates.h"
#include "cancel_scope.h"
#include "comwire.h"
#include "find_line_dlg.h"
#include "message_box.h"
#include "port_group.h"

void FindLineForPage(QWidget* window, CPortPage* page) {
  if (page == nullptr) return;
  Session& session = page->PageSession();
  if (session.OperationRunning()) return;
  if (session.PortOpenFlag != 0 || session.SecondPortOpenFlag != 0) {
    dlg::MessageBox(window, QStringLiteral(" Please close the port first "));
    return;
  }
  auto* com_list = page->ItemAs<QComboBox>(page->GroupIds().com);
  const QByteArray com = com_list->currentText().toLatin1();
  if (com.isEmpty()) {
    dlg::MessageBox(window, QStringLiteral(" Please choose a port "));
    return;
  }

  // The search is the window's operation while it runs: the pages start
  // none of theirs meanwhile.
  const CancelScope scope(session);
  PortLineSettings found{};
  CFindLineDlg notice(window);
  RunningOperation search(session, Operation::kLineFinder, window);
  search.ShowBusy();
  const LineSearchResult result = notice.Search(com.constData(), &found);
  // The busy state ends before any result box shows.
  search.End();

  switch (result) {
    case LineSearchResult::kFound: {
      PortLineSettings& chosen = session.PortSelection;
      // portName is a fixed array and is copied whole; the other fields are copied one by one.
      std::memcpy(chosen.portName, found.portName, sizeof chosen.portName);
      chosen.baudRate = found.baudRate;
      chosen.parity = found.parity;
      chosen.stopBits = found.stopBits;
      chosen.flowFlags = found.flowFlags;
      session.SelectedPortIndex = com_list->currentIndex();
      // A rate with no place in the baud list (position below 0) leaves the old list position as
      // it was.
      if (const int index = BaudListPositionOfRate(found.baudRate); index >= 0) session.SelectedBaudIndex = index;
      page->ApplyPortSelection();
      char text[64];
      DescribeLine(found, text, sizeof text);
      dlg::MessageBox(window, QStringLiteral(" The module answers at %1 ").arg(QString::fromLatin1(text)));
      break;
    }
    case LineSearchResult::kNothingAnswered:
      dlg::MessageBox(window, QStringLiteral(" No module answered on %1 ").arg(QString::fromLatin1(com)));
      break;
    case LineSearchResult::kPortError: {
      // The reason is the serial library's record of its last failed open.
      gComOpenError why{};
      gComLastOpenError(&why);
      dlg::MessageBox(window, QStringLiteral(" %1 : %2 ").arg(QString::fromLatin1(com), QString::fromLatin1(gComOpenErrorText(why.reason))));
      break;
    }
    case LineSearchResult::kCancelled:
      break;
  }
}
