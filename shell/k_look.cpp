/*
 * Gives the controls their colours, fonts and icons from the shared design and resource objects,
 * with fallbacks for a bad index or fonts not yet loaded.
 */
#include "shell/k_look.h"

#include "shell/design.h"
#include "shell/gui_resources.h"

namespace shell::look {

QColor Palette(int index) {
  if (index < 0 || index >= static_cast<int>(gDesign.m_Palette.size())) return Qt::black;
  return gDesign.m_Palette[static_cast<std::size_t>(index)];
}

QColor Background() {
  return Palette(kWhite);
}

QFont Font(int index) {
  if (index < 0 || index > 3) index = kFontNormal;
  const QFont& f = gGuiResources.m_Fonts[static_cast<std::size_t>(index)];
  // A font without a pixel size reports -1, which marks an entry that has not been filled.
  if (f.pixelSize() > 0) return f;
  // Before the resources are loaded: the same fonts by their definition.
  return ArialFont(index == 3 ? 16 : 14, index == kFontNormal ? 400 : 700);
}

QSize IconSize() {
  if (gGuiResources.m_MaskInfo.isValid() && !gGuiResources.m_MaskInfo.isEmpty())
    return gGuiResources.m_MaskInfo;
  return gGuiResources.Bitmap(136).size();
}

void DrawMasked(QPainter& p, unsigned image, unsigned mask, QPoint at, QSize size, bool plain) {
  if (plain) {
    // Copies the image's top left part unscaled, so anything beyond `size` is cut off.
    const QImage& img = gGuiResources.Bitmap(image);
    if (!img.isNull()) p.drawImage(QRect(at, size), img, QRect(QPoint(0, 0), size));
    return;
  }
  gGuiResources.DrawBitmap(p, image, mask, at.x(), at.y(), size.width(), size.height());
}

}  // namespace shell::look
