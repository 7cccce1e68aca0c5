/*
 * Hands out event and message ids on first use and keeps them until the process ends.
 */
#include "btconfig/win_message.h"

#include <map>
#include <mutex>
#include <string>

namespace r7 {

QEvent::Type WinMessageEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

unsigned RegisterWindowMessage(const char* name) {
  static std::mutex mutex;
  static std::map<std::string, unsigned> ids;
  std::lock_guard<std::mutex> lock(mutex);
  // The first name gets 0xC000, the second 0xC001; a known name keeps its id.
  auto [it, added] = ids.try_emplace(name, 0xC000u + static_cast<unsigned>(ids.size()));
  return it->second;
}

}  // namespace r7
