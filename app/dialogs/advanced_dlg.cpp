#include "advanced_dlg.h"

#include <cstring>

#include "bitmap_button.h"
#include "module_settings.h"
#include "resource.h"
#include "templates.h"

namespace {

// The decimal number at the start of a text field; text without leading
// digits counts as 0. Reads at most the field's width.
bool LeadingNumberIsZero(const char* text, std::size_t width) {
  for (std::size_t i = 0; i < width && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') return false;
  }
  return true;
}

}  // namespace

CAdvancedDlg::CAdvancedDlg(QWidget* parent) : dlg::Dialog(res::Template(res::IDD_ADVANCED), parent) {
  // The states come from the record as it is now, not when the window shows.
  m_autoConnect = CurrentSettings.ATO == '0';
  m_echoMode = CurrentSettings.ATE != '0';
  m_commandResponse = CurrentSettings.ATQ == '0';
  m_escapeMode = CurrentSettings.ATX != '0';
  m_sleepMode = !LeadingNumberIsZero(CurrentSettings.ATG, sizeof CurrentSettings.ATG);

  for (int id : {res::IDOK, res::IDCANCEL}) {
    auto* button = ItemAs<dlg::BitmapButton>(id);
    button->LoadFace(id == res::IDOK ? res::IDB_OK : res::IDB_CANCEL);
    button->SizeToFace();
  }
  OnClicked(res::IDOK, [this] { OnOK(); });
  OnClicked(res::IDCANCEL, [this] { OnCancel(); });
  for (int id = res::IDC_AUTO_CONNECT; id <= res::IDC_SLEEP_MODE; ++id) {
    OnClicked(id, [this] { Fetch(); });
  }
  Push();
}

void CAdvancedDlg::DoDataExchange(dlg::DataExchange& dx) {
  dx.Check(res::IDC_AUTO_CONNECT, m_autoConnect);
  dx.Check(res::IDC_ECHO_MODE, m_echoMode);
  dx.Check(res::IDC_COMMAND_RESPONSE, m_commandResponse);
  dx.Check(res::IDC_ESCAPE_MODE, m_escapeMode);
  dx.Check(res::IDC_SLEEP_MODE, m_sleepMode);
}

void CAdvancedDlg::OnOK() {
  dlg::Dialog::OnOK();
  Fetch();
  CurrentSettings.ATO = m_autoConnect ? '0' : '1';
  CurrentSettings.ATE = m_echoMode ? '1' : '0';
  CurrentSettings.ATQ = m_commandResponse ? '0' : '1';
  CurrentSettings.ATX = m_escapeMode ? '1' : '0';
  // Five characters; the field's terminator is left as it is.
  std::memcpy(CurrentSettings.ATG, m_sleepMode ? "00060" : "00000", 5);
}
