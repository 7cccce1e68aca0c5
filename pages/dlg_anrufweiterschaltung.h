// DlgAnrufweiterschaltung: the call forwarding page (1036): a summary of the
// forwardings and three links: the list of rows, deactivating all, and the
// preset (forwarding in the telephone system or at the exchange). Its one
// child (the list, the preset panel or the message panel) replaces the
// summary until it reports back. UI thread only.
#pragma once

#include <array>

#include "pages/heading_static.h"
#include "pages/page_base.h"
#include "shell/k_flat_button.h"
#include "shell/k_static.h"

namespace pages {

// A link that, while disabled, still shows its help text (why it is disabled).
class ExplainingLink : public shell::KWhiteButton {
 public:
  bool PreTranslateMessage(const shell::Msg& msg) override;
};

class DlgAnrufweiterschaltung : public CPage {
 public:
  explicit DlgAnrufweiterschaltung(QWidget* parent);
  ~DlgAnrufweiterschaltung() override;

  bool OnInitDialog() override;
  void ShowSummary(bool show);
  void UpdateStatus();
  void OpenSettings();
  void OpenPreset();
  void AskDeactivateAll();
  void DeactivateAll();
  void OnPresetResult(bool in_pbx);

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnCancel() override;

  const shell::KStatic& Value(int i) const { return *m_Value[static_cast<size_t>(i)]; }
  ExplainingLink& Link(int i) { return m_Link[static_cast<size_t>(i)]; }

 protected:
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool IsFromChild(const shell::Msg& msg) const;

  bool m_bSubShown = false;
  bool m_bInit = false;
  std::array<ExplainingLink, 3> m_Link;
  HeadingStatic m_Heading;
  shell::KStatic m_SubHeading;
  shell::KStatic m_PresetLabel;
  std::array<std::unique_ptr<shell::KStatic>, 3> m_Value;
};

}  // namespace pages
