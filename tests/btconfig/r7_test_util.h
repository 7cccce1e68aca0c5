// Shared pieces of R7's tests: the QApplication, the build folder, waiting
// for events, and message boxes answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "btconfig/message_boxes.h"

namespace r7test {

std::filesystem::path BuildDir();
// Where r7 and libTovixdeu.so are built.
std::filesystem::path ProgramDir();

// Handles events until `done` or about ten seconds of waiting for events.
bool PumpUntil(const std::function<bool()>& done);
// Handles the events that are already queued.
void PumpPending();

// Answers each box with the next scripted answer and checks its id; a box
// that is not scripted fails the test. Installed for its lifetime.
class ScriptedBoxes final : public r7::MessageBoxShower {
 public:
  ScriptedBoxes();
  ~ScriptedBoxes() override;
  void Expect(unsigned id, int answer = r7::IDOK) { expected_.push_back({id, answer}); }
  int Show(QWidget* owner, r7::BoxIcon icon, bool yesNo, const QString& text, unsigned helpId) override;
  bool AllShown() const { return expected_.empty(); }

  struct Shown {
    unsigned id;
    r7::BoxIcon icon;
    QString text;
  };
  std::vector<Shown> shown;

 private:
  std::deque<std::pair<unsigned, int>> expected_;
};

}  // namespace r7test
