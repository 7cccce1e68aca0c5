/*
 * Keeps a resource picture as a QImage, draws it stretched, and blits state bitmaps through a
 * mask. Loading derives the size in 0.01 mm from the pixel size; the first successful render turns
 * that into pixels of the output device. The masked blit is separate and picks one of three ways
 * by system and by what the paint engine can do.
 */
#include "shell/picture.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <utility>

#include "platform/system_info.h"
#include "resources/resources.h"

namespace {

constexpr int kPictureDpi = 96;
constexpr int kHimetricPerInch = 2540;

// Multiplies in 64 bits and rounds to the nearest, halves away from zero; c must be positive. A
// picture 100 pixels wide gives (100 * 2540 + 48) / 96 = 2646.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

bool IsWin9xLike() {
  return gpSystemInfo != nullptr && gpSystemInfo->IsWin9xOrMe();
}

}  // namespace

void CPicture::Release() {
  m_image = QImage();
  m_nWidthHimetric = m_nHeightHimetric = 0;
}

bool CPicture::Load(unsigned id, const char* /*type*/) {
  Release();
  // The earlier picture is already gone here, so a failed load leaves the object empty with kFail.
  QImage image = res::Picture(id);
  if (image.isNull()) {
    m_nResult = kFail;
    return false;
  }
  m_image = std::move(image);
  m_nWidthHimetric = MulDiv(m_image.width(), kHimetricPerInch, kPictureDpi);
  m_nHeightHimetric = MulDiv(m_image.height(), kHimetricPerInch, kPictureDpi);
  m_nResult = kOk;
  return true;
}

bool CPicture::Render(QPainter& dc, const QRect& rect) {
  if (m_image.isNull()) return false;
  dc.save();
  dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc.drawImage(rect, m_image);
  dc.restore();
  // 96 image pixels are 2540 units of 0.01 mm, which become 300 pixels on a 300 dpi device.
  if (m_nWidth == 0 && m_nHeight == 0) {
    const QPaintDevice* device = dc.device();
    const int dpi_x = device != nullptr ? device->logicalDpiX() : kPictureDpi;
    const int dpi_y = device != nullptr ? device->logicalDpiY() : kPictureDpi;
    m_nWidth = MulDiv(m_nWidthHimetric, dpi_x, kHimetricPerInch);
    m_nHeight = MulDiv(m_nHeightHimetric, dpi_y, kHimetricPerInch);
  }
  return true;
}

bool DrawTransparent(QPainter& dc, const QImage& image, const QImage& mask, int x, int y, int cx, int cy) {
  if (image.isNull() || mask.isNull()) return false;
  if (IsWin9xLike()) {
    dc.drawImage(x, y, image, 0, 0, cx, cy);
    return true;
  }
  const QPaintEngine* engine = dc.paintEngine();
  if (engine != nullptr && engine->hasFeature(QPaintEngine::RasterOpModes)) {
    dc.save();
    // AND must come first: it keeps the background under white and clears it to black under the
    // mask's black, so the OR can then put the image there. The image has to be black wherever the
    // mask is white, or the OR would tint the background.
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    dc.drawImage(x, y, mask.convertToFormat(QImage::Format_RGB32), 0, 0, cx, cy);
    dc.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    dc.drawImage(x, y, image.convertToFormat(QImage::Format_RGB32), 0, 0, cx, cy);
    dc.restore();
    return true;
  }
  // Devices without raster operations (printers, PDF): the mask's white
  // becomes transparency.
  QImage cut = image.copy(0, 0, cx, cy).convertToFormat(QImage::Format_ARGB32);
  const QImage m = mask.copy(0, 0, cx, cy).convertToFormat(QImage::Format_RGB32);
  // A grey value of 128 or more counts as white; pixel value 0 has zero alpha and so leaves the
  // background.
  for (int j = 0; j < cut.height() && j < m.height(); ++j)
    for (int i = 0; i < cut.width() && i < m.width(); ++i)
      if (qGray(m.pixel(i, j)) >= 128) cut.setPixel(i, j, 0);
  dc.drawImage(x, y, cut);
  return true;
}
