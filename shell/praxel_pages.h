// The pages of the container's slots that the program's own pages leave
// open: a placeholder for each page with a menu entry or a slot. The program
// chains its page sets in front of this factory. UI thread.
#pragma once

#include "shell/eingabe.h"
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

// The factory for Eingabe::SetPageFactory.
Eingabe::PageFactory PraxelPageFactory();

}  // namespace shell
