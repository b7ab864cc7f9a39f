// The Advanced Settings dialog: five switches of the local module, read from
// the settings record it is given (the session's CurrentSettings) when the
// dialog is constructed and written back on OK.
//
//   check box         field  checked when             OK writes checked / not
//   Auto-Connect      ATO    ATO is '0'               '0' / '1'
//   Echo Mode         ATE    ATE is not '0'           '1' / '0'
//   Command Response  ATQ    ATQ is '0'               '0' / '1'
//   Escape Mode       ATX    ATX is not '0'           '1' / '0'
//   Sleep Mode        ATG    its leading number != 0  "00060" / "00000"
//
// Cancel, Escape and the close path leave the record untouched; Enter is OK.
#pragma once

#include "dialog.h"

struct ModuleSettings;

class CAdvancedDlg : public dlg::Dialog {
  Q_OBJECT
 public:
  explicit CAdvancedDlg(ModuleSettings& record, QWidget* parent = nullptr);

  void OnOK() override;

  // Check states, 0 or 1, in check box order 1035 to 1039.
  int m_autoConnect = 0;
  int m_echoMode = 0;
  int m_commandResponse = 0;
  int m_escapeMode = 0;
  int m_sleepMode = 0;

 protected:
  void DoDataExchange(dlg::DataExchange& dx) override;

 private:
  ModuleSettings& record_;
};
