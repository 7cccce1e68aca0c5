// A picture resource (banner, hint, page and background pictures) and the
// masked blit of the state bitmaps. UI thread only.
#pragma once

#include <QImage>
#include <QRect>

class QPainter;

class CPicture {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFail = -1;

  virtual ~CPicture() = default;

  // Loads picture `id` of the program's resources (every picture is of the
  // type "jpg"); an earlier picture is released first. False when the id has
  // no picture; the result code is kept.
  bool Load(unsigned id, const char* type = "jpg");
  // Draws the picture stretched into `rect`; the first success takes its size
  // in pixels at the device's resolution. False without a picture.
  bool Render(QPainter& dc, const QRect& rect);

  bool IsLoaded() const { return !m_image.isNull(); }
  int GetResult() const { return m_nResult; }
  const QImage& Image() const { return m_image; }
  void Release();

  // Size in 0.01 mm (pictures are made at 96 dots per inch) and, after the
  // first render, in pixels.
  int m_nWidthHimetric = 0;
  int m_nHeightHimetric = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;

 private:
  QImage m_image;
  int m_nResult = kFail;
};

// Draws cx x cy of `image` at (x, y) through `mask`: where the mask is white
// the background stays, where it is black the image shows ((background AND
// mask) OR image). On Windows 9x-like systems the image is copied unmasked.
// False, drawing nothing, when the image or the mask is missing.
bool DrawTransparent(QPainter& dc, const QImage& image, const QImage& mask, int x, int y, int cx, int cy);
