// Praxel's own strings, pictures, bitmaps and icons, compiled into the program
// with Qt's resource system. Ids are the string-table and resource ids the
// windows use; a lookup of an id that does not exist gives a null value.
// Callable from the UI thread (and from any thread for String/HasString).
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace res {

// The string-table text of id as UTF-8, exactly as the windows quote it
// ("&&" kept; Qt shows it as "&"). Null QString when the id is not in the table.
QString String(unsigned id);
bool HasString(unsigned id);

// A picture (photo-like resource: banner, hint, page and background pictures)
// at its own size; null QImage when missing.
QImage Picture(unsigned id);

// A bitmap (button states, masks, info-panel graphics, image-list strips) at
// its own size; masks are bitmaps of their own ids, as the windows expect.
QImage Bitmap(unsigned id);

// An icon resource (the program icon 128 and the small icons); null when missing.
QIcon Icon(unsigned id);

}  // namespace res
