# The layout checks measure the help texts with Qt's fonts.
set(TEST_LINKS Qt6::Gui)
