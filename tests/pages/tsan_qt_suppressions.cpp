// The window tests' ThreadSanitizer suppressions for Qt's uninstrumented
// event queue, shared with the shell's tests.
#include "tests/shell/tsan_qt_suppressions.cpp"
