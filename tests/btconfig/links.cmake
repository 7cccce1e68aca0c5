# An error-text library that lacks its show function, named as the German one
# but in a folder of its own.
add_library(TovixPartial SHARED ${CMAKE_CURRENT_LIST_DIR}/tovix_partial.c)
set_target_properties(TovixPartial PROPERTIES OUTPUT_NAME Tovixdeu
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/btconfig/partial)
find_package(Qt6 REQUIRED COMPONENTS Test)
set(TEST_LINKS Qt6::Widgets Qt6::Test)
cmake_language(DEFER CALL add_dependencies btconfig_tests Tovixdeu TovixPartial r7)
