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

CAdvancedDlg::CAdvancedDlg(ModuleSettings& record, QWidget* parent)
    : dlg::Dialog(res::Template(res::IDD_ADVANCED), parent), record_(record) {
  // The states come from the record as it is now, not when the window shows.
  m_autoConnect = record_.ATO == '0';
  m_echoMode = record_.ATE != '0';
  m_commandResponse = record_.ATQ == '0';
  m_escapeMode = record_.ATX != '0';
  m_sleepMode = !LeadingNumberIsZero(record_.ATG, sizeof record_.ATG);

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
  record_.ATO = m_autoConnect ? '0' : '1';
  record_.ATE = m_echoMode ? '1' : '0';
  record_.ATQ = m_commandResponse ? '0' : '1';
  record_.ATX = m_escapeMode ? '1' : '0';
  // Five characters; the field's terminator is left as it is.
  std::memcpy(record_.ATG, m_sleepMode ? "00060" : "00000", 5);
}
