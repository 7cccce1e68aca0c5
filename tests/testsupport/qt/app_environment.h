// One Qt application object (QGuiApplication, QApplication) for a whole test
// program, made before the first test and destroyed after the last, on the
// offscreen platform unless the caller chose another. Register one with
// ::testing::AddGlobalTestEnvironment.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

namespace testsupport {

template <class App>
class AppEnvironment : public ::testing::Environment {
 public:
  explicit AppEnvironment(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    argv_[0] = name_.data();
    app_ = std::make_unique<App>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<App> app_;
};

}  // namespace testsupport
