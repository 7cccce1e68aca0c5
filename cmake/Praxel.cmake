# Shared build rules: warnings, and one library per source folder.

set(PRAXEL_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wformat=2)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND PRAXEL_WARNINGS -Wshadow-uncaptured-local -Wthread-safety -Wno-gnu-zero-variadic-macro-arguments)
else()
  list(APPEND PRAXEL_WARNINGS -Wshadow=local)
endif()
if(PRAXEL_WERROR)
  list(APPEND PRAXEL_WARNINGS -Werror)
endif()

function(praxel_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PRAXEL_WARNINGS}>)
endfunction()

# praxel_library(NAME [DEPS lib...]): every .cpp below the calling folder (except
# main.cpp and files under tools/) becomes one static library target NAME,
# included as <NAME/header.h> from the project root.
function(praxel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(main\\.cpp|tools/.*)$")
  if(NOT srcs)
    # A folder whose sources have not landed yet still gives a linkable target.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "namespace { [[maybe_unused]] int placeholder; }\n")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads PRIVATE ${ARG_PRIVATE_DEPS})
  praxel_warnings(${name})
endfunction()
