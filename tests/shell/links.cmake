# The window tests need a QApplication (testsupport_widgets makes one) and
# drive widgets with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
list(APPEND TEST_LINKS testsupport_widgets Qt6::Test)
