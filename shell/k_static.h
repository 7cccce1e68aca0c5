// KStatic: a static text in the resource fonts, transparent, word-wrapped.
// UI thread only.
#pragma once

#include <QFont>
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

// `font` narrowed (down to `min_stretch` percent) so that `text` fits into
// `width` pixels; unchanged when it fits or would need more narrowing.
QFont NarrowedToFit(QFont font, const QString& text, int width, int min_stretch);

// A page heading on one line: a path of menu entries that can run wider than
// the title's place is drawn narrower rather than wrapped under the panel.
class KHeadingStatic : public KStatic {
 public:
  using KStatic::KStatic;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace shell
