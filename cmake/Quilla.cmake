# Project-wide helpers: every library, program and test of ours is declared through these so that
include(GoogleTest)
# warnings, sanitizers and include paths are the same everywhere.

set(QUILLA_WARNINGS -Wall -Wextra)
if(QUILLA_WERROR)
  list(APPEND QUILLA_WARNINGS -Werror)
endif()
# GCC 12 at -O2 and above reports overlapping copies inside std::string concatenation that cannot happen
# (GCC bug 105651, fixed in 13); the warning says nothing about our code on that compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QUILLA_WARNINGS -Wno-restrict)
endif()
set(QUILLA_SANITIZER_FLAGS "")
if(QUILLA_SANITIZE)
  set(QUILLA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(QUILLA_TSAN)
  set(QUILLA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  # GCC warns that ThreadSanitizer does not model Asio's memory fences; the warning is about Boost's code.
  list(APPEND QUILLA_WARNINGS -Wno-tsan)
endif()

function(quilla_apply_flags target)
  target_compile_options(${target} PRIVATE ${QUILLA_WARNINGS} ${QUILLA_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${QUILLA_SANITIZER_FLAGS})
endfunction()

# QUILLA_SKIP lists top-level folders a developer's own build leaves out while others are mid-change.
set(QUILLA_SKIP "" CACHE STRING "Top-level folders to leave out of this build (for example server;tools)")

macro(quilla_add_subdirectory_if_present dir)
  if("${dir}" IN_LIST QUILLA_SKIP AND "${CMAKE_CURRENT_SOURCE_DIR}" STREQUAL "${PROJECT_SOURCE_DIR}")
    message(STATUS "leaving out ${dir}")
  elseif(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endmacro()

# quilla_library(<name> [SOURCES files...] [DEPS targets...])
# A static library made of the given sources, or of every .cpp in the current folder when none are given.
# The project root's src/ and server/ folders are the include roots, so code includes "platform/Scheduler.h".
function(quilla_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quilla_apply_flags(${name})
  target_link_options(${name} INTERFACE ${QUILLA_SANITIZER_FLAGS})
endfunction()

# quilla_program(<name> SOURCES files... [DEPS targets...])
function(quilla_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  quilla_apply_flags(${name})
endfunction()

# quilla_test(<name> [SOURCES files...] [DEPS targets...] [TIMEOUT seconds] [LABELS labels...])
# One GoogleTest program per test folder, made of every .cpp there unless sources are given; each test
# case becomes a CTest test, listed when CTest runs rather than at build time. Tests that run threads of
# their own carry the label "threaded", which the ThreadSanitizer run selects.
function(quilla_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  quilla_program(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUILLA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    PROPERTIES ${properties})
endfunction()

# quilla_benchmark(<name> SOURCES files... [DEPS targets...])
function(quilla_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  quilla_program(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} benchmark::benchmark)
endfunction()

# The file where the PostgreSQL test cluster's fixture (tests/support) writes the cluster's folder.
set(QUILLA_POSTGRES_STATE "${PROJECT_BINARY_DIR}/postgres-test-cluster")

# quilla_postgres_suite(<test program> <timeout>): every case of a back-end test program once more, on
# PostgreSQL, in the cluster that the "postgres" fixture starts before the cases and stops after them
# (QUILLA_TEST_STORE=postgresql:<the fixture's file>, which the program's TestStore reads). The one label
# matches both -L threaded (the ThreadSanitizer run) and -L postgresql.
function(quilla_postgres_suite name timeout)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_SUFFIX .postgresql
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    PROPERTIES TIMEOUT ${timeout} LABELS threaded-postgresql FIXTURES_REQUIRED postgres
      ENVIRONMENT "QUILLA_TEST_STORE=postgresql:${QUILLA_POSTGRES_STATE}")
endfunction()
