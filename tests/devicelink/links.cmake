# libcapi20's own encoder checks our CAPI codec (the program itself binds the
# library at run time only); the end-to-end tests drive the configuration
# document over the device link.
list(APPEND TEST_LINKS capi20 configdata)
