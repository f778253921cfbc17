# Sanitizer and fuzzing builds. Included from the root before any target exists, so the flags reach
# every library, program and test alike.
#
#   TALLY_SANITIZE  ""                   plain build (default)
#                   "address,undefined"  ASan + UBSan; any undefined behaviour fails the test
#                   "thread"             TSan
#   TALLY_FUZZ      ON builds the libFuzzer targets in fuzzing/ (clang only); the code they reach is
#                   instrumented for coverage with -fsanitize=fuzzer-no-link.

set(TALLY_SANITIZE "" CACHE STRING "Sanitizers for every target: \"\", \"address,undefined\" or \"thread\"")
set_property(CACHE TALLY_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")
option(TALLY_FUZZ "Build the libFuzzer targets in fuzzing/ (needs clang)" OFF)

set(_tally_sanitizers "${TALLY_SANITIZE}")
if(TALLY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TALLY_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  list(APPEND _tally_sanitizers fuzzer-no-link)
  list(JOIN _tally_sanitizers "," _tally_sanitizers)
  string(REGEX REPLACE "^," "" _tally_sanitizers "${_tally_sanitizers}")
endif()

if(NOT _tally_sanitizers STREQUAL "")
  if(TALLY_SANITIZE MATCHES "thread" AND TALLY_SANITIZE MATCHES "address")
    message(FATAL_ERROR "TALLY_SANITIZE: thread cannot be combined with address")
  endif()
  message(STATUS "Sanitizers: ${_tally_sanitizers}")
  # Frame pointers keep the reports' stacks whole; no recovery, so undefined behaviour fails the
  # test that reached it instead of scrolling past in its log. Line tables (-g1) are all a report
  # needs for file and line, and -O1 is what the sanitizers are tuned for: together they halve
  # the time an instrumented file takes to compile.
  add_compile_options(-fsanitize=${_tally_sanitizers} -fno-omit-frame-pointer -O1 -g1)
  if(TALLY_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  # fuzzer-no-link is a compile-time flag only; the fuzz targets link libFuzzer themselves.
  if(NOT TALLY_SANITIZE STREQUAL "")
    add_link_options(-fsanitize=${TALLY_SANITIZE})
  endif()
endif()
unset(_tally_sanitizers)
