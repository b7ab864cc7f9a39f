// Seam for modal runs: while a ModalInterceptor is alive, Dialog::DoModal()
// does not show the dialog but hands it to the interceptor, which inspects or
// drives it (OnOK(), OnCancel(), clicks) and returns the run's result.
#pragma once

#include <functional>
#include <vector>

namespace dlg {

class Dialog;

class ModalInterceptor {
 public:
  // `answer` decides the result of each run; by default the run is cancelled.
  explicit ModalInterceptor(std::function<int(Dialog&)> answer = {});
  ~ModalInterceptor();
  ModalInterceptor(const ModalInterceptor&) = delete;
  ModalInterceptor& operator=(const ModalInterceptor&) = delete;

  // Template IDs of the dialogs run so far, in order.
  const std::vector<int>& Runs() const { return runs_; }

  static ModalInterceptor* Current();
  int Run(Dialog& dialog);

 private:
  std::function<int(Dialog&)> answer_;
  std::vector<int> runs_;
  ModalInterceptor* outer_;
};

}  // namespace dlg
