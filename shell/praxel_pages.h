// The pages of the container's slots while the program's own pages are not
// built yet: a placeholder for each page with a menu entry or a slot, and a
// small mode selection (page 1040) that posts the command of the chosen mode
// the way the real page does: "OK" reads the choice and hides the page, and
// the hide posts UM_REQUEST (1046, 1046, 5 online or 9 offline). UI thread.
#pragma once

#include <QRadioButton>

#include "shell/eingabe.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace shell {

class PlaceholderPage : public CPageDialog {
 public:
  PlaceholderPage(QWidget* parent, int page_id, const QString& title);
  const QString& GetTitle() const { return m_strTitle; }
  // The page and bar messages handed to it are taken without effect.
  bool PreTranslateMessage(const Msg& msg) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString m_strTitle;
};

class DlgOnOffline : public CPageDialog {
 public:
  static constexpr int kTemplateId = 208;
  static constexpr int kOnlineId = 1162;
  static constexpr int kOfflineId = 1163;

  explicit DlgOnOffline(QWidget* parent);

  QRadioButton& Online() { return m_Online; }
  QRadioButton& Offline() { return m_Offline; }
  bool IsChosen() const { return m_bChosen; }

  bool PreTranslateMessage(const Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void PostToParent(unsigned message, WPARAM wParam, LPARAM lParam);

  KHeadingStatic m_Heading;
  KStatic m_Title;
  QRadioButton m_Online;
  QRadioButton m_Offline;
  bool m_bOnlineChosen = true;
  bool m_bChosen = false;
};

// The factory for Eingabe::SetPageFactory.
Eingabe::PageFactory PraxelPageFactory();

}  // namespace shell
