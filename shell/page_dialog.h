// The pages' shared Enter and Escape: Enter posts BTN_OK (1054, 0, 0) and
// Escape BTN_ZURUECK (1056, 0, 0) to the page itself, so both act like the
// bar's "OK" and "Zurück". The message and option panels and the pages of
// the program derive from it. UI thread only.
#pragma once

#include "shell/shell_ids.h"
#include "shell/wnd.h"

namespace shell {

class CPageDialog : public CDialog {
 public:
  using CDialog::CDialog;

  void OnOK() override { PostMessage(BTN_OK, 0, 0); }
  void OnCancel() override { PostMessage(BTN_ZURUECK, 0, 0); }
};

}  // namespace shell
