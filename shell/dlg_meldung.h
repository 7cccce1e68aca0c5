// DlgMeldung: the message panel (page 1042 of the container, and further
// instances that pages create as their own children).
//
// A message type (SetMessage) sets heading, title and text, the panel's
// height, the return page and the answer. Any of the bar's "OK", "OK &
// Weiter", "Zurück" and "Abbrechen" ends it: it hides and posts
// UM_MELDUNG_ANSWER (wParam the return page, lParam the button) to its
// parent. UI thread only.
#pragma once

#include "shell/k_static.h"
#include "shell/page_dialog.h"

namespace shell {

class DlgMeldung : public CPageDialog {
 public:
  static constexpr int kTemplateId = 213;
  static constexpr int kHeadingId = 1006;
  static constexpr int kTitleId = 1150;
  static constexpr int kTextId = 1104;

  DlgMeldung(QWidget* parent, int type);

  void SetMessage(int type);
  void SetTexts(unsigned heading_id, unsigned title_id, unsigned text_id);
  int GetAnswer() const { return m_nAnswer; }
  int GetType() const { return m_nType; }
  int GetReturnPage() const { return m_nReturnPage; }
  const QRect& GetPanel() const { return m_rcPanel; }
  const QRect& GetTextRect() const { return m_rcText; }
  const QString& GetHeading() const { return m_strHeading; }
  const QString& GetTitle() const { return m_strTitle; }
  const QString& GetText() const { return m_strText; }

  bool PreTranslateMessage(const Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString m_strHeading;
  QString m_strTitle;
  QString m_strText;
  KHeadingStatic m_Heading;
  KStatic m_Title;
  KStatic m_Text;
  QRect m_rcPanel;
  QRect m_rcText;
  QRect m_rcClient;
  int m_nReturnPage = 1030;
  int m_nAnswer = 1040;
  int m_nType = 0;
};

}  // namespace shell
