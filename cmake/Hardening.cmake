# Debian's hardening flags for the programs we ship: stack protector, fortified libc calls, and a
# read-only relocation table resolved at start-up (relro + now). Debian's gcc already builds PIE.
#
#   TALLY_HARDEN  ON (default) on Linux with gcc or clang. Left off in sanitizer and fuzzing builds:
#                 the sanitizers intercept the same libc calls that _FORTIFY_SOURCE rewrites.
# Included from the root before any target exists, so the flags reach every program and test.

option(TALLY_HARDEN "Build with Debian's hardening flags (Linux, gcc or clang)" ON)

if(TALLY_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND TALLY_SANITIZE STREQUAL "" AND NOT TALLY_FUZZ)
  add_compile_options(-fstack-protector-strong)
  # glibc only fortifies optimised code and warns on every file of an unoptimised (Debug) build.
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
