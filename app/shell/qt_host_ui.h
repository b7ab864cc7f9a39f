// The command layer's message boxes, shown as the program's modal boxes.
#pragma once

#include "host_ui.h"

class QtHostUi : public HostUi {
 public:
  void ShowMessage(const char* text, MessageIcon icon, const char* detail) override;
};
