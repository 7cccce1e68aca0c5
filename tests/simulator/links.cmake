set(TEST_LINKS capi20)
