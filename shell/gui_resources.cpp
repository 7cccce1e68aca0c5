/*
 * Loads the fonts, pictures, bitmaps and strings that the pages share, and draws the recurring
 * graphics from them. Load fills everything and Unload drops the graphics and fonts again; for the
 * global instance a Qt post routine calls Unload at exit. Lookups by an unknown id give an empty
 * image or null instead of failing. CImageList cuts a strip of small images into single ones with
 * transparent backgrounds.
 */
#include "shell/gui_resources.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>

#include "platform/system_info.h"
#include "resources/resources.h"
#include "shell/design.h"

CGuiResources gGuiResources;

namespace {

constexpr const char* kArialFamily = "Liberation Sans";

// qAddPostRoutine takes a plain function without arguments, so the global object is reached
// through this one.
void UnloadAtExit() {
  gGuiResources.Unload();
}

}  // namespace

QString ArialFamily() {
  // Worked out once and kept for the whole run, so the first call needs a running QGuiApplication
  // for the font database.
  static const QString family = [] {
    if (QFontDatabase::families().contains(kArialFamily)) return QString(kArialFamily);
    // fontconfig does not list it: add the files of fonts-liberation2.
    QString found;
    for (const char* dir :
         {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"}) {
      for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
        const QString path = QString(dir) + file;
        if (!QFileInfo::exists(path)) continue;
        // Both weights are added, but only the first file that loads names the family. A negative
        // id means that Qt could not use the file.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0 && found.isEmpty()) found = QFontDatabase::applicationFontFamilies(id).value(0);
      }
      if (!found.isEmpty()) break;
    }
    // If no file was found the name is returned anyway, and Qt picks a substitute when the font is
    // used.
    return found.isEmpty() ? QString(kArialFamily) : found;
  }();
  return family;
}

// A height of 14 gives 14 * 2048 / 2288 = 12.53, so 13 pixels; 16 gives 14.32, so 14. The lower
// limit of 1 is there because Qt accepts only positive pixel sizes.
QFont ArialFont(int pixel_height, int weight) {
  QFont font(ArialFamily());
  font.setFamilies({ArialFamily()});
  // The heights are character-cell heights (ascent + descent, 2288 of the
  // face's 2048 units per em), not em sizes.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_height * 2048.0 / 2288.0))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

bool CImageList::Create(const QImage& strip, QSize image_size, QColor mask_colour) {
  // The old images go first, so a failed call leaves the list empty rather than unchanged.
  m_images.clear();
  m_size = image_size;
  if (strip.isNull() || image_size.isEmpty()) return false;
  // The loop below reads each pixel as a 32-bit QRgb, which holds only in a 32-bit format such as
  // this one.
  const QImage rgb = strip.convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked out here and in the comparison, so only the colour decides. A matching pixel
  // becomes 0, which is fully transparent.
  const QRgb key = mask_colour.rgb() & 0xFFFFFF;
  // A remainder narrower than one image is dropped: a strip 30 wide with images 13 wide gives two,
  // at 0 and 13.
  for (int x = 0; x + image_size.width() <= rgb.width(); x += image_size.width()) {
    QImage image = rgb.copy(x, 0, image_size.width(), image_size.height());
    for (int j = 0; j < image.height(); ++j) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
      for (int i = 0; i < image.width(); ++i)
        if ((line[i] & 0xFFFFFF) == key) line[i] = 0;
    }
    m_images.push_back(std::move(image));
  }
  return !m_images.empty();
}

const QImage& CImageList::Image(int i) const {
  // The function returns a reference, so the empty image must outlive the call.
  static const QImage kNone;
  return i >= 0 && i < GetImageCount() ? m_images[i] : kNone;
}

bool CImageList::Draw(QPainter& dc, int i, int x, int y) const {
  if (i < 0 || i >= GetImageCount()) return false;
  dc.drawImage(x, y, m_images[i]);
  return true;
}

const std::vector<unsigned>& CGuiResources::BitmapIds() {
  static const std::vector<unsigned> ids{135, 136, 137, 138, 139, 140, 141, 142, 143, 145, 146, 147, 148, 149,
                                         150, 151, 152, 153, 164, 165, 216, 217, 190, 186, 187, 188, 162, 230,
                                         174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 234};
  return ids;
}

// Load and Picture() spell these ids out themselves, so a new picture has to be entered there as
// well.
const std::vector<unsigned>& CGuiResources::PictureIds() {
  static const std::vector<unsigned> ids{235, 166, 161, 155, 156, 157, 158,
                                         212, 129, 130, 131, 132, 236, 189};
  return ids;
}

const std::vector<unsigned>& CGuiResources::StringIds() {
  static const std::vector<unsigned> ids{21000, 21001, 10037, 10038, 10058, 10040, 21069, 21070, 10039};
  return ids;
}

void CGuiResources::Load() {
  m_Fonts = {ArialFont(14, 700), ArialFont(14, 400), ArialFont(14, 700), ArialFont(16, 700)};
  m_brushYellow = QBrush(QColor(255, 255, 0));
  m_brushBlack = QBrush(Qt::black);
  m_penWhite = SolidPen(Qt::white);
  m_penBlack = SolidPen(Qt::black);

  m_picBanner.Load(235);
  m_picHint.Load(166);
  m_picBarringHeader.Load(161);
  // 212 does not follow on from 158, which is why Picture() maps it to index 4 separately.
  const std::array<unsigned, 5> pages{155, 156, 157, 158, 212};
  for (size_t i = 0; i < pages.size(); ++i) m_picPages[i].Load(pages[i]);
  for (unsigned i = 0; i < 4; ++i) m_picSteps[i].Load(129 + i);
  m_picMenuBackground.Load(236);
  m_picMainBackground.Load(189);

  m_Bitmaps.clear();
  for (unsigned id : BitmapIds()) m_Bitmaps[id] = res::Bitmap(id);
  // 136, 148 and 234 must stay in BitmapIds(): operator[] would otherwise quietly add an empty
  // image, and the size or image list would be empty too.
  m_MaskInfo = m_Bitmaps[136].size();
  m_ilChecks.Create(m_Bitmaps[148], QSize(13, 13), QColor(128, 0, 128));
  m_ilSortArrows.Create(m_Bitmaps[234], QSize(7, 9), QColor(255, 0, 255));

  m_strInterneAnschluesse = res::String(21000);
  m_strLeistungsmerkmale = res::String(21001);
  m_strJa = res::String(10037);
  m_strNein = res::String(10038);
  m_strAutomatisch = res::String(10058);
  m_strKeineMsn = res::String(10040);
  m_strAlleMsn = res::String(21069);
  m_strHinweis = res::String(21070);
  m_strDeviceTypes = res::String(10039);

  // The program's instance lets go of its fonts before Qt's font database.
  if (this == &gGuiResources && !m_bCleanupRegistered) {
    qAddPostRoutine(UnloadAtExit);
    m_bCleanupRegistered = true;
  }
}

// Brushes, pens and strings keep their values. Calling it again, as the exit routine does after an
// earlier call, finds the containers already empty.
void CGuiResources::Unload() {
  m_Fonts = {};
  for (CPicture* p :
       {&m_picBanner, &m_picHint, &m_picBarringHeader, &m_picMenuBackground, &m_picMainBackground})
    p->Release();
  for (CPicture& p : m_picPages) p.Release();
  for (CPicture& p : m_picSteps) p.Release();
  m_Bitmaps.clear();
  m_ilChecks.Clear();
  m_ilSortArrows.Clear();
  // Lets a later Load register the exit routine again.
  m_bCleanupRegistered = false;
}

const QImage& CGuiResources::Bitmap(unsigned id) const {
  static const QImage kNone;
  // find() adds no entry for an unknown id, and unlike operator[] it works in a const method.
  auto it = m_Bitmaps.find(id);
  return it == m_Bitmaps.end() ? kNone : it->second;
}

// The pointer leads into this object, which keeps ownership; an unknown id gives null, so callers
// must test it.
CPicture* CGuiResources::Picture(unsigned id) {
  switch (id) {
    case 235:
      return &m_picBanner;
    case 166:
      return &m_picHint;
    case 161:
      return &m_picBarringHeader;
    case 155:
    case 156:
    case 157:
    case 158:
      return &m_picPages[id - 155];
    case 212:
      return &m_picPages[4];
    case 129:
    case 130:
    case 131:
    case 132:
      return &m_picSteps[id - 129];
    case 236:
      return &m_picMenuBackground;
    case 189:
      return &m_picMainBackground;
    default:
      return nullptr;
  }
}

bool CGuiResources::DrawBitmap(QPainter& dc, unsigned image, unsigned mask, int x, int y, int cx,
                               int cy) const {
  return DrawTransparent(dc, Bitmap(image), Bitmap(mask), x, y, cx, cy);
}

void CGuiResources::DrawHint(QPainter& dc, int x, int y) {
  m_picHint.Render(dc, QRect(x, y, 187, 115));
}

void CGuiResources::DrawHintTitle(QPainter& dc, int x, int y) const {
  if (gpSystemInfo != nullptr && gpSystemInfo->IsWin9xOrMe()) {
    dc.save();
    dc.setFont(m_Fonts[0]);
    // drawText takes the baseline, so the ascent is added to make y the top edge, as it is for the
    // bitmap below. save() and restore() give the caller its own font back.
    dc.drawText(QPoint(x, y + QFontMetrics(m_Fonts[0]).ascent()), m_strHinweis);
    dc.restore();
    return;
  }
  DrawBitmap(dc, 164, 165, x, y, 57, 10);
}

void CGuiResources::DrawInfoGraphic1(QPainter& dc, int x, int y) const {
  DrawBitmap(dc, 187, 188, x, y, 21, 58);
}
void CGuiResources::DrawInfoGraphic2(QPainter& dc, int x, int y) const {
  DrawBitmap(dc, 190, 186, x, y, 20, 91);
}
void CGuiResources::DrawInfoGraphic3(QPainter& dc, int x, int y) const {
  DrawBitmap(dc, 216, 217, x, y, 30, 74);
}

void CGuiResources::DrawIconColumn(QPainter& dc, int x, int y) const {
  int top = y;
  for (unsigned i = 0; i < 6; ++i) {
    // Image and mask ids come in pairs: 174 and 175 for the first icon, 184 and 185 for the sixth.
    DrawBitmap(dc, 174 + 2 * i, 175 + 2 * i, x, top, 20, 20);
    // The first gap is one pixel larger, so the tops lie at y plus 0, 26, 51, 76, 101 and 126.
    top += i == 0 ? 26 : 25;
  }
}

// The names are one comma-separated string and n counts from 0: in "a,b,c" 1 gives "b". Blanks
// around a comma are kept, and an n out of range gives an empty string.
QString CGuiResources::GetDeviceTypeName(int n) const {
  const QStringList names = m_strDeviceTypes.split(',');
  return n >= 0 && n < names.size() ? names[n] : QString();
}
