// The top window: the banner picture across the window's top. Shown, it moves
// itself to the design's banner rectangle. UI thread only.
#pragma once

#include "shell/wnd.h"

class Banner : public shell::CWnd {
 public:
  static constexpr int kControlId = 1000;

  explicit Banner(QWidget* parent = nullptr, int id = kControlId);

  // Keeps the client rectangle the picture is rendered into.
  void StoreRect();
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect m_rcClient;
};
