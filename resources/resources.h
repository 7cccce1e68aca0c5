// Praxel's own strings, pictures, bitmaps and icons, compiled into the program
// with Qt's resource system. Ids are the string-table and resource ids the
// windows use; a lookup of an id that does not exist gives a null value.
// String, HasString and StringLine may be called from any thread (the table is
// read once and never changes); Picture, Bitmap and Icon from the UI thread
// (they draw with Qt's painter and fonts, which need the application object).
//
// The data: strings/de.txt (the string table), pictures/catalogue.txt (which
// drawing makes which id, at which size) and the SVG drawings beside it.
// resources/README.md lists what every picture shows and where it goes.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <vector>

namespace res {

// The string-table text of id as UTF-8, exactly as the windows quote it
// ("&&" kept; Qt shows it as "&"). Null QString when the id is not in the table.
QString String(unsigned id);
bool HasString(unsigned id);

// Line n (from 0) of a string split at "\n"; null when the id or line is missing.
QString StringLine(unsigned id, int n);

// Every id of the string table, ascending (tests and the contact sheet).
std::vector<unsigned> StringIds();

// A picture (photo-like resource: banner, hint, page and background pictures)
// at its own size, opaque (Format_RGB32); null QImage when missing.
QImage Picture(unsigned id);

// A bitmap (button states, masks, info-panel graphics, image-list strips) at
// its own size, Format_RGB32; masks are bitmaps of their own ids, as the
// windows expect: a mask is black where its bitmap draws and white where the
// background stays, and a masked bitmap is black where its mask is white, so
// (background AND mask) OR bitmap is the transparent blit. Strips carry their
// key colour (148: RGB(128,0,128), 234: RGB(255,0,255)) where they are clear.
QImage Bitmap(unsigned id);

// An icon resource: the program icon 128 at every size, and the six small
// icons 174, 176, ..., 184 (their bitmap made transparent by its mask).
// Null when missing.
QIcon Icon(unsigned id);

// The program icon as SVG source (for the desktop entry's icon).
QByteArray ProgramIconSvg();

// Every picture, bitmap and icon id of the catalogue, ascending.
std::vector<unsigned> PictureIds();

}  // namespace res
