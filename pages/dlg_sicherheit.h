// DlgSicherheit: the call-through page, a sub-dialog of the more-features
// page: call-through on or off, the four-digit PIN (twice), the call-through
// MSN and the one caller allowed. Stores into the controller and general
// parts on "OK" (or Enter) and reports UM_OPTION_RESULT to its parent.
//
// The PIN is held in password fields only; once stored, the page shows the
// mask "****" in its place and never the PIN. It is not traced or logged.
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace pages {

class DlgSicherheit : public shell::CPageDialog {
 public:
  static constexpr int kTemplateId = 251;
  static constexpr int kPinId = 1171;
  static constexpr int kCallerId = 1172;
  static constexpr int kMsnId = 1173;
  static constexpr int kActiveId = 1174;
  static constexpr int kPinOnlyId = 1175;
  static constexpr int kRepeatId = 1177;
  static constexpr int kInfoId = 21068;

  // Where a stored PIN goes besides the document: the device object's PIN
  // field (the application installs it; nothing is sent from here).
  using PinSink = std::function<void(const std::string& pin)>;
  static void SetPinSink(PinSink sink);

  explicit DlgSicherheit(QWidget* parent);
  ~DlgSicherheit() override;

  bool OnInitDialog() override;
  void LoadData();
  // Whether "OK" may be pressed; also switches the bar (Validate).
  bool Validate();
  // True when stored (the page closes); false: it stays open, nothing stored.
  bool SaveData();

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;
  void OnCancel() override { PostMessage(BTN_ABBRECHEN, 0, 0); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // The rule Validate applies, without touching the bar.
  bool InputAllowed() const;
  void OnPinChanged();
  void OnDataChanged();
  void ShowRowHelp(const shell::Msg& msg);

  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  shell::KCheckButton m_PinOnly;
  shell::KCheckButton m_Active;
  shell::KEdit m_Pin;
  shell::KEdit m_Repeat;
  shell::KEdit m_Caller;
  shell::KComboBox m_Msn;
  QRect m_rcClient;
  const QString m_strMask = QStringLiteral("****");
  bool m_bPinEdited = false;
  bool m_bLoaded = false;
  bool m_bEdited = false;
  bool m_bDataEdited = false;
  const bool m_bCallAtStart = false;
  std::unique_ptr<shell::KStatic> m_Label[4];
};

}  // namespace pages
