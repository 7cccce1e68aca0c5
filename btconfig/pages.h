// The sheet's four pages, in tab order.
#pragma once

#include <vector>

namespace r7 {

class CApPage;
class CApWizard;

std::vector<CApPage*> CreatePages(CApWizard* sheet);

}  // namespace r7
