// Qt on this system is not built with ThreadSanitizer: the locks of its
// event queue and thread pools are invisible to it, so every event posted
// from a worker to the UI thread, and Qt's own pooled image work, look like
// races. Races with a Qt frame are left out; races in our own code between
// our own threads are still reported.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PRAXEL_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PRAXEL_TSAN 1
#endif

#ifdef PRAXEL_TSAN
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so\n"
         "race:libQt6Gui.so\n"
         "race:libQt6Widgets.so\n";
}
#endif
