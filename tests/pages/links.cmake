# The window tests need a QApplication (testsupport_widgets makes one) and
# drive widgets with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
list(APPEND TEST_LINKS testsupport_widgets Qt6::Test)
# The end-to-end test drives the document over the device link to quarn-sim.
list(APPEND TEST_LINKS devicelink configdata capi20)
