// A stand-in for the program's mode page (slot 11), which lives with the
// pages the shell cannot link: two choices, and "OK" hides the page, whose
// hide posts the chosen mode's command to the container as the real page
// does (UM_REQUEST, UM_REQUEST, 5 online or 9 offline). Every other slot
// keeps the shell's placeholders.
#pragma once

#include <QRadioButton>

#include "shell/eingabe.h"
#include "shell/hover_help.h"
#include "shell/page_dialog.h"
#include "shell/praxel_pages.h"
#include "shell/shell_ids.h"

namespace shell::testing {

class ModePage : public CPageDialog {
 public:
  static constexpr int kSlot = static_cast<int>(PAGE_ONOFFLINE - PAGE_FIRST);

  explicit ModePage(QWidget* parent) : CPageDialog(parent, 208), online_(this), offline_(this) {
    online_.setObjectName(QStringLiteral("1162"));
    online_.setText(QStringLiteral("Konfiguration Online starten"));
    online_.setGeometry(52, 90, 300, 24);
    online_.setChecked(true);
    offline_.setObjectName(QStringLiteral("1163"));
    offline_.setText(QStringLiteral("Konfiguration Offline starten"));
    offline_.setGeometry(52, 124, 300, 24);
    hide();
  }

  QRadioButton& Online() { return online_; }
  QRadioButton& Offline() { return offline_; }

  bool PreTranslateMessage(const Msg& msg) override {
    if (msg.message != BTN_OK && msg.message != BTN_OK_WEITER) return CPageDialog::PreTranslateMessage(msg);
    online_chosen_ = online_.isChecked();
    chosen_ = true;
    ShowWindow(false);
    return true;
  }
  void OnShowWindow(bool show) override {
    if (!show && chosen_)
      PostToWindow(parentWidget(), UM_REQUEST, UM_REQUEST, online_chosen_ ? CMD_LOAD_DEVICE : CMD_OFFLINE);
  }

 private:
  QRadioButton online_;
  QRadioButton offline_;
  bool online_chosen_ = true;
  bool chosen_ = false;
};

// The shell's placeholders with the mode page above.
inline Eingabe::PageFactory PageFactoryWithModePage() {
  return [placeholders = PraxelPageFactory()](int slot, Eingabe& container) -> QWidget* {
    if (slot == ModePage::kSlot) return new ModePage(&container);
    return placeholders(slot, container);
  };
}

}  // namespace shell::testing
