#include "host_ui.h"

#include <cstdio>

namespace {
// Window thread only, like every caller of ShowMessageBox.
HostUi* g_host_ui = nullptr;
}  // namespace

void SetHostUi(HostUi* ui) { g_host_ui = ui; }

HostUi* GetHostUi() { return g_host_ui; }

void ShowMessageBox(const char* text, MessageIcon icon) {
  if (text == nullptr) text = "";
  if (g_host_ui != nullptr) {
    g_host_ui->ShowMessage(text, icon);
    return;
  }
  std::fprintf(stderr, "%s\n", text);
}
