// The window tests run inside one QApplication.
#include <QApplication>

#include "testsupport/qt/app_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnv =
    ::testing::AddGlobalTestEnvironment(new testsupport::AppEnvironment<QApplication>("shell_tests"));

}  // namespace
