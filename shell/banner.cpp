#include "shell/banner.h"

#include <QPainter>

#include "shell/design.h"
#include "shell/gui_resources.h"

Banner::Banner(QWidget* parent, int id) : shell::CWnd(parent, id) {}

void Banner::StoreRect() {
  m_rcClient = GetClientRect();
}

void Banner::OnShowWindow(bool show) {
  if (!show) return;
  MoveWindow(gDesign.m_rcBanner);
  Invalidate();
}

void Banner::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  // A banner whose rectangle was never stored fills its client area.
  gGuiResources.m_picBanner.Render(dc, m_rcClient.isEmpty() ? GetClientRect() : m_rcClient);
}
