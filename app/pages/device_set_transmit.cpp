// The AT Command Test box of the Local Device Settings page: a free command
// line to the module and its raw reply in the log.
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <cstring>

#include "at_exchange.h"
#include "device_set_dlg.h"
#include "device_set_internal.h"
#include "message_box.h"
#include "resource.h"
#include "setting_values.h"

namespace {

// The command part of a Transmit: the first three characters.
constexpr std::size_t kCommandPartSize = 256;
constexpr std::size_t kCommandPartLength = 3;
// The rest, the carriage return and a terminator. A longer text is refused
// rather than sent cut short.
constexpr std::size_t kArgumentPartSize = 1028;

// Sends `text` and one carriage return as the command part (at most three
// characters) and the argument part (the rest, then the carriage return).
// Returns false for an empty text, one too long for the argument part, and
// one with a control character (it would end the line early and send the
// rest as a command of its own).
bool SendCommandText(AtBuffers& buffers, const QByteArray& text) {
  const std::size_t length = std::size_t(text.size());
  if (length == 0 || length > kCommandPartLength + kArgumentPartSize - 2) return false;
  if (HasControlCharacter(std::string_view(text.constData(), length))) return false;
  char command[kCommandPartSize] = {};
  char argument[kArgumentPartSize] = {};
  const std::size_t head = std::min(length, kCommandPartLength);
  std::memcpy(command, text.constData(), head);
  std::memcpy(argument, text.constData() + head, length - head);
  argument[length - head] = '\r';
  SendAtText(buffers, command, argument);
  return true;
}

}  // namespace

void CDeviceSetDlg::OnTransmit() {
  const RunningOperation transmit(session_, Operation::kTransmit, this);
  if (!transmit.Started()) return;
  if (!m_log->document()->isEmpty()) {
    QTextCursor all(m_log->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
  }
  Fetch();
  // A closed port leaves the buttons as they are: enabling them here would
  // offer Save Setting and Factory Reset without a module.
  if (session_.PortOpenFlag == 0) {
    dlg::MessageBox(this, QStringLiteral("Please. Port Open"));
    return;
  }
  const CancelScope scope(session_);
  EnterState(State::kTransmitting);
  AtBuffers& at = session_.Buffers;
  if (!SendCommandText(at, m_atCommand.toUtf8())) {
    dlg::MessageBox(this, QStringLiteral("AT Command Fail"));
  } else if (WaitAtResponse(at) != 0) {
    AppendLog(QString::fromLatin1(at.ResponseText(), qsizetype(strnlen(at.ResponseText(), kAtBufferSize))));
  } else {
    AppendLog(QStringLiteral("None Response"));
  }
  Push();
  // The port as it is now: the user may have left the page during the wait
  // (the port was closed then) and come back.
  EnterState(session_.PortOpenFlag != 0 && !scope.Cancelled() ? State::kTransmitted : State::kShownClosed);
}

void CDeviceSetDlg::AppendLog(const QString& text) {
  Fetch();
  // The log control takes CR LF (or a lone CR) as one line break.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QTextCursor caret(m_log->document());
  caret.movePosition(QTextCursor::End);
  caret.insertText(m_log->document()->isEmpty() ? lines : QStringLiteral("\n") + lines);
  m_log->setTextCursor(caret);
  m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
  Push();
  update();
}
