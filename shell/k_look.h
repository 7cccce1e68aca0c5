// The look the custom controls paint with: the design's palette, the
// interface resources' fonts and the state bitmaps drawn through their masks.
// UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>

namespace shell::look {

// Palette entries the controls name.
enum : int {
  kGrey = 5,
  kLightGrey = 6,
  kAccent = 8,
  kWhite = 9,
  kPastelFirst = 10,
};
// The resource fonts: 0 bold 14, 1 normal 14, 2 bold 14, 3 bold 16.
enum : int { kFontNormal = 1, kFontBold = 2 };

QColor Palette(int index);
QColor Background();
QFont Font(int index);
// The size every state icon is drawn in (the icon mask's size).
QSize IconSize();
// Bitmap `image` through bitmap `mask` at `at` in `size`; plain copies the
// image without transparency. Nothing when either is missing.
void DrawMasked(QPainter& p, unsigned image, unsigned mask, QPoint at, QSize size, bool plain = false);

}  // namespace shell::look
