/*
 * Interceptors nest through one window-thread pointer: each shadows the previous until its
 * destructor restores it, so they must end in reverse order.
 */
#include "modal_seam.h"

#include <QDialog>

#include "dialog.h"

namespace dlg {

namespace {
ModalInterceptor* g_interceptor = nullptr;  // window thread only
}

ModalInterceptor::ModalInterceptor(std::function<int(Dialog&)> answer)
    : answer_(std::move(answer)), outer_(g_interceptor) {
  g_interceptor = this;
}

ModalInterceptor::~ModalInterceptor() { g_interceptor = outer_; }

ModalInterceptor* ModalInterceptor::Current() { return g_interceptor; }

int ModalInterceptor::Run(Dialog& dialog) {
  runs_.push_back(dialog.Template().id);
  // Without an answer every run reports a rejection.
  return answer_ ? answer_(dialog) : int(QDialog::Rejected);
}

}  // namespace dlg
