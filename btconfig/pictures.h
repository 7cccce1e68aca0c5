// R7's own pictures, painted at run time: the program icon 128, the page
// bitmaps 151 and 152, the about picture 129 and the client image 131.
// UI thread only.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace r7 {

QIcon ProgramIcon();
// 151: the access point; 152: connections; 129: the about picture;
// 131: one client (16 x 16). A null pixmap for any other id.
QPixmap Bitmap(unsigned id);

}  // namespace r7
