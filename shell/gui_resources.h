// Fonts, pens, brushes, pictures, bitmaps, image lists and common strings of
// the windows, loaded once at start-up after the environment object exists.
// One static instance; UI thread only. Missing resources stay empty: drawing
// them draws nothing.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QSize>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "shell/picture.h"

class QPainter;

// "Arial" of the windows: Liberation Sans, picked by name (the font files are
// added when fontconfig does not know them), with a character cell of
// `pixel_height` pixels, as the windows' font heights are meant.
QFont ArialFont(int pixel_height, int weight);
// The family name ArialFont uses.
QString ArialFamily();

// Equal-sized images cut from one bitmap strip, drawn with its key colour
// transparent.
class CImageList {
 public:
  bool Create(const QImage& strip, QSize image_size, QColor mask_colour);
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  QSize GetImageSize() const { return m_size; }
  const QImage& Image(int i) const;
  bool Draw(QPainter& dc, int i, int x, int y) const;
  void Clear() { m_images.clear(); }

 private:
  QSize m_size;
  std::vector<QImage> m_images;
};

class CGuiResources {
 public:
  // Everything below from the program's resources. Call again after Unload.
  void Load();
  // Frees fonts and images; runs by itself when the application object ends.
  void Unload();

  // The hint picture into (x, y, x + 187, y + 115).
  void DrawHint(QPainter& dc, int x, int y);
  // The hint title bitmap 164 through mask 165 (57 x 10); on Windows 9x-like
  // systems the text "Hinweis" in the bold font instead.
  void DrawHintTitle(QPainter& dc, int x, int y) const;
  void DrawInfoGraphic1(QPainter& dc, int x, int y) const;  // 187/188, 21 x 58
  void DrawInfoGraphic2(QPainter& dc, int x, int y) const;  // 190/186, 20 x 91
  void DrawInfoGraphic3(QPainter& dc, int x, int y) const;  // 216/217, 30 x 74
  // The six icons 174, 176, ..., 184 with their masks, 20 x 20, the second 26
  // pixels below the first, each further one 25 below.
  void DrawIconColumn(QPainter& dc, int x, int y) const;
  // Entry n of the terminal type list (string 10039); empty outside it.
  QString GetDeviceTypeName(int n) const;

  // Bitmap `id` of those loaded; a null image for any other id.
  const QImage& Bitmap(unsigned id) const;
  // The masked blit of bitmap `image` through bitmap `mask`.
  bool DrawBitmap(QPainter& dc, unsigned image, unsigned mask, int x, int y, int cx, int cy) const;
  // Picture `id` of those loaded, or null.
  CPicture* Picture(unsigned id);

  // 0: bold 14, 1: normal 14, 2: bold 14, 3: bold 16 (pixel heights).
  std::array<QFont, 4> m_Fonts;
  QBrush m_brushYellow;
  QBrush m_brushBlack;
  QPen m_penWhite;
  QPen m_penBlack;

  CPicture m_picBanner;                // 235
  CPicture m_picHint;                  // 166
  CPicture m_picBarringHeader;         // 161
  std::array<CPicture, 5> m_picPages;  // 155, 156, 157, 158, 212
  std::array<CPicture, 4> m_picSteps;  // 129 to 132
  CPicture m_picMenuBackground;        // 236
  CPicture m_picMainBackground;        // 189

  QSize m_MaskInfo;           // size of bitmap 136, in which every state icon is drawn
  CImageList m_ilChecks;      // 13 x 13 from bitmap 148, key RGB(128, 0, 128)
  CImageList m_ilSortArrows;  // 7 x 9 from bitmap 234, key RGB(255, 0, 255)

  QString m_strInterneAnschluesse;  // 21000
  QString m_strLeistungsmerkmale;   // 21001
  QString m_strJa;                  // 10037
  QString m_strNein;                // 10038
  QString m_strAutomatisch;         // 10058
  QString m_strKeineMsn;            // 10040
  QString m_strAlleMsn;             // 21069
  QString m_strHinweis;             // 21070
  QString m_strDeviceTypes;         // 10039

  // Every bitmap id Load reads, and every picture id.
  static const std::vector<unsigned>& BitmapIds();
  static const std::vector<unsigned>& PictureIds();
  // Every string id Load reads.
  static const std::vector<unsigned>& StringIds();

 private:
  std::map<unsigned, QImage> m_Bitmaps;
  bool m_bCleanupRegistered = false;
};

extern CGuiResources gGuiResources;
