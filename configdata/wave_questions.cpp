/*
 * Keeps the installed question handler in one atomic pointer; asking while it is null yields false
 * at once.
 */
#include "configdata/wave_questions.h"

#include <atomic>

namespace {
std::atomic<WaveQuestions*> g_questions{nullptr};
}

void SetWaveQuestions(WaveQuestions* questions) {
  g_questions.store(questions);
}

bool AskWaveQuestion(const std::string& title, const std::string& text) {
  WaveQuestions* q = g_questions.load();
  return q != nullptr && q->AskYesNo(title, text);
}
