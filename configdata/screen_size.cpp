#include "configdata/screen_size.h"

// Until the user interface measures the screen.
int32_t gScreenWidth = 1024;
int32_t gScreenHeight = 768;
