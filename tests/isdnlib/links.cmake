# libcapi20's own codec serves as the reference in the codec tests.
set(TEST_LINKS ${CAPI20_LIBRARY})
