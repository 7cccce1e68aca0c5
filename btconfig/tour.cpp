#include "btconfig/tour.h"

#include "btconfig/bt_config_app.h"

namespace r7 {

std::vector<TourScreen> RunTour(CApWizard&, const std::string&) {
  return {};
}

int RunTourProgram(CBtConfigApp&, const std::string&) {
  return 1;
}

}  // namespace r7
