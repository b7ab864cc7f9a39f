/*
 * Routes message boxes to the one installed HostUi, or prints them to standard error when none is
 * set.
 */
#include "host_ui.h"

#include <cstdio>

namespace {
// Window thread only, like every caller of ShowMessageBox.
HostUi* g_host_ui = nullptr;
}  // namespace

void SetHostUi(HostUi* ui) { g_host_ui = ui; }

HostUi* GetHostUi() { return g_host_ui; }

void ShowMessageBox(const char* text, MessageIcon icon, const char* detail) {
  if (text == nullptr) text = "";
  if (detail == nullptr) detail = "";
  if (g_host_ui != nullptr) {
    g_host_ui->ShowMessage(text, icon, detail);
    return;
  }
  std::fprintf(stderr, "%s\n", text);
  // An empty detail prints no extra blank line.
  if (detail[0] != '\0') std::fprintf(stderr, "%s\n", detail);
}
