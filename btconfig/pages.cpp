#include "btconfig/pages.h"

#include "btconfig/ap_page.h"

namespace r7 {

std::vector<CApPage*> CreatePages(CApWizard* sheet) {
  return {new CApPage(sheet, 308, QStringLiteral("Access Point")),
          new CApPage(sheet, 312, QStringLiteral("Einstellungen")),
          new CApPage(sheet, 316, QStringLiteral("Verbindungen")),
          new CApPage(sheet, 300, QStringLiteral("Info"))};
}

}  // namespace r7
