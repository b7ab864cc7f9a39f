# vatro_gtest(target [gtest_discover_tests arguments...])
# Registers a GoogleTest program. Natively each test case is its own ctest
# test. In a Windows build made on Linux the program runs once, whole, under
# Wine, in the build's own Wine prefix; without Wine (no wine64 found by the
# toolchain file) the programs are built and not run.
if(VATRO_WINE_BUILD AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "wine64 not found: the Windows test programs are built, not run")
endif()
if(VATRO_WINE_BUILD)
  set(VATRO_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
  # The COM ports of the tests: the prefix maps COM<n> to ${VATRO_WINE_PORTS}/COM<n>,
  # a link that the line peer points at a pseudo-terminal.
  set(VATRO_WINE_PORTS ${VATRO_WINE_DIR}/ports)
  set(VATRO_WINE_MODEM_LOG ${VATRO_WINE_DIR}/modem-lines.log)
  set(VATRO_WINE_ENV
      WINEPREFIX=${VATRO_WINE_DIR}/prefix
      WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml="
      LD_PRELOAD=${CMAKE_BINARY_DIR}/winetest/libmodem_lines.so
      COMWIRE_MODEM_LOG=${VATRO_WINE_MODEM_LOG})
endif()

function(vatro_gtest target)
  if(VATRO_WINE_BUILD AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  elseif(VATRO_WINE_BUILD)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "${VATRO_WINE_ENV}" FIXTURES_REQUIRED wine_prefix LABELS wine TIMEOUT 300)
  else()
    gtest_discover_tests(${target} ${ARGN})
  endif()
endfunction()

# vatro_dll_exports_test(library list_file)
# Windows builds: compares the DLL's export table (objdump -p, C++ names
# demangled) with the names of `list_file`, the list the Linux test checks
# with nm -D.
function(vatro_dll_exports_test library list_file)
  find_program(VATRO_CXXFILT NAMES ${VATRO_MINGW_TRIPLE}-c++filt c++filt REQUIRED)
  add_test(NAME ${library}.dll_exports
           COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${library}> -DLIST=${list_file}
                   -DOBJDUMP=${CMAKE_OBJDUMP} -DCXXFILT=${VATRO_CXXFILT}
                   -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${library}.exports
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckDllExports.cmake)
  set_tests_properties(${library}.dll_exports PROPERTIES LABELS exports)
endfunction()

# vatro_wine_line_test(target [timeout_seconds])
# Windows builds: runs the test program `target` under Wine beside the line
# peer, which holds the far ends of the test's COM ports on Linux
# pseudo-terminals. The tests run alone: they share the ports.
function(vatro_wine_line_test target)
  set(timeout 300)
  if(ARGC GREATER 1)
    set(timeout ${ARGV1})
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  add_test(NAME ${target}
           COMMAND ${CMAKE_BINARY_DIR}/winetest/line_peer --ports ${VATRO_WINE_PORTS}
                   --modem-log ${VATRO_WINE_MODEM_LOG} -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "${VATRO_WINE_ENV}" FIXTURES_REQUIRED wine_prefix LABELS wine RUN_SERIAL TRUE
    TIMEOUT ${timeout})
endfunction()
