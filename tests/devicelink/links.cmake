# libcapi20's own encoder checks our CAPI codec; the program itself binds the
# library at run time only.
list(APPEND TEST_LINKS capi20)
