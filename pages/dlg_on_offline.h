// DlgOnOffline: the mode selection at program start (1040): online (or, with
// the document's remote link, remote) configuration, or offline. "OK" reads
// the choice and hides the page; the hide posts the chosen command once. Five
// seconds after creation the hint picture appears. UI thread only.
#pragma once

#include "pages/page_base.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"

namespace pages {

class DlgOnOffline : public CPage {
 public:
  static constexpr int kTemplateId = 208;
  static constexpr int kOnlineId = 1162;
  static constexpr int kOfflineId = 1163;
  static constexpr unsigned TIMER_HINT = 150;
  static constexpr unsigned kHintMs = 5000;

  explicit DlgOnOffline(QWidget* parent);
  ~DlgOnOffline() override;

  bool OnInitDialog() override;
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnTimer(unsigned id) override;

  bool IsHintShown() const { return m_bHintShown; }
  bool IsChosen() const { return m_bChosen; }
  shell::KCheckButton& Online() { return m_Online; }
  shell::KCheckButton& Offline() { return m_Offline; }

 protected:
  void OnShown(bool show) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void Relayout();
  bool OfferMouse(const shell::Msg& msg);

  QRect m_rcWindow;
  QRect m_rcClient;
  bool m_bHintShown = false;
  shell::KStatic m_Heading;
  shell::KStatic m_Title;
  shell::KCheckButton m_Online;
  shell::KCheckButton m_Offline;
  int m_nRadio = 0;
  bool m_bChosen = false;
};

}  // namespace pages
