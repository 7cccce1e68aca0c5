set(TEST_LINKS capi20 configdata)
