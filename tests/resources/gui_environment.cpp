// Pictures are drawn with Qt's painter and fonts, which need an application
// object; one lives for the whole test program, on the offscreen platform.
#include <QGuiApplication>

#include "testsupport/qt/app_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new testsupport::AppEnvironment<QGuiApplication>("resources_tests"));

}  // namespace
