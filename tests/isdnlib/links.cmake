# libcapi20's own codec serves as the reference in the codec tests (the library
# itself binds libcapi20 at run time only).
find_library(CAPI20_LIBRARY NAMES capi20 REQUIRED)
set(TEST_LINKS ${CAPI20_LIBRARY})
