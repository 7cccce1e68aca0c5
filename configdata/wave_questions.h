// The two questions the RIFF reader asks about a damaged WAV file. The user
// interface installs an implementation; without one every answer is "No", so
// a damaged file is refused.
#pragma once

#include <string>

class WaveQuestions {
 public:
  virtual ~WaveQuestions() = default;
  // A Yes/No question with an exclamation icon; true for "Yes". Called on the
  // thread that converts, which waits for the answer.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
};

// Installs `questions` (not owned; nullptr: answer "No"). Call only while no
// conversion runs.
void SetWaveQuestions(WaveQuestions* questions);
// Asks the installed questions; false when none is installed.
bool AskWaveQuestion(const std::string& title, const std::string& text);

// Installs questions for the lifetime of this object.
class ScopedWaveQuestions {
 public:
  explicit ScopedWaveQuestions(WaveQuestions& q) { SetWaveQuestions(&q); }
  ~ScopedWaveQuestions() { SetWaveQuestions(nullptr); }
  ScopedWaveQuestions(const ScopedWaveQuestions&) = delete;
  ScopedWaveQuestions& operator=(const ScopedWaveQuestions&) = delete;
};
