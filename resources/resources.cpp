#include <resources/resources.h>

// Placeholder until the tables and pictures land: every lookup misses.
namespace res {

QString String(unsigned) { return {}; }
bool HasString(unsigned) { return false; }
QImage Picture(unsigned) { return {}; }
QImage Bitmap(unsigned) { return {}; }
QIcon Icon(unsigned) { return {}; }

}  // namespace res
