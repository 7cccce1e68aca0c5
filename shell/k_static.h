// KStatic: a static text in the resource fonts, transparent, word-wrapped.
// UI thread only.
#pragma once

#include <QString>

#include "shell/wnd.h"

namespace shell {

class KStatic : public CWnd {
 public:
  explicit KStatic(QWidget* parent = nullptr, int id = 0);

  void SetWindowText(const QString& text);
  const QString& GetWindowText() const { return m_strText; }
  void SetBold(bool bold);
  bool IsBold() const { return m_bBold; }
  void SetTransparent(bool transparent) { m_bTransparent = transparent; }
  // Draw the text word-wrapped without clipping (the panels' long texts).
  void SetOwnDrawing(bool own) { m_bOwnDrawing = own; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool m_bBold = false;
  bool m_bTransparent = true;
  bool m_bOwnDrawing = false;
  bool m_bFirstPaint = true;
  QString m_strText;
};

}  // namespace shell
