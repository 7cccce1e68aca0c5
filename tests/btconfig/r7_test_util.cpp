/*
 * Serves the test sources with a Qt event loop they can drive by hand. Tests call PumpUntil(),
 * which handles events until their condition holds; message boxes raised meanwhile arrive in
 * ScriptedBoxes::Show(), which checks and answers them from the queue that Expect() filled.
 * QtEnvironment must be registered before the tests run, as widgets need its QApplication.
 */
#include "r7_test_util.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace r7test {
namespace {

// The widgets need a QApplication; it is made once for the whole program.
class QtEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  // QApplication keeps references to argc and argv, so both are members declared before `app_` and
  // outlive it.
  int argc_ = 1;
  char name_[16] = "btconfig_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

std::filesystem::path BuildDir() {
  if (const char* dir = std::getenv("PRAXEL_BUILD_DIR")) return dir;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // <build>/tests/btconfig_tests
  return self.parent_path().parent_path();
}

std::filesystem::path ProgramDir() {
  return BuildDir() / "btconfig";
}

bool PumpUntil(const std::function<bool()>& done) {
  // The ticks bound the wait for events: at most 400 of them.
  QTimer tick;
  // Without the ticks WaitForMoreEvents could block for good when nothing else happens. 400 rounds
  // of 25 ms give the ten seconds; heavier event traffic uses the rounds up sooner.
  tick.start(25);
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

void PumpPending() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ScriptedBoxes::ScriptedBoxes() {
  r7::SetMessageBoxShower(this);
}

ScriptedBoxes::~ScriptedBoxes() {
  r7::SetMessageBoxShower(nullptr);
  // The message is built on failure alone, so front() is not called on an empty queue.
  EXPECT_TRUE(expected_.empty()) << expected_.size() << " expected box(es) not shown, first "
                                 << expected_.front().first;
}

int ScriptedBoxes::Show(QWidget*, r7::BoxIcon icon, bool, const QString& text, unsigned helpId) {
  shown.push_back({helpId, icon, text});
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected message box " << helpId << ": " << text.toStdString();
    return r7::IDOK;
  }
  auto [id, answer] = expected_.front();
  expected_.pop_front();
  EXPECT_EQ(helpId, id) << text.toStdString();
  return answer;
}

}  // namespace r7test
