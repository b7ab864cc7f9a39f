# Shared compile settings: every target links vatro_options.
add_library(vatro_options INTERFACE)
target_compile_features(vatro_options INTERFACE cxx_std_20)
target_compile_options(vatro_options INTERFACE -Wall -Wextra)

option(VATRO_WERROR "Treat warnings as errors" OFF)
if(VATRO_WERROR)
  target_compile_options(vatro_options INTERFACE -Werror)
endif()

# VATRO_SANITIZE: "address,undefined" or "thread" (empty: none).
set(VATRO_SANITIZE "" CACHE STRING "Sanitizers to build with")
if(VATRO_SANITIZE)
  target_compile_options(vatro_options INTERFACE -fsanitize=${VATRO_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(vatro_options INTERFACE -fsanitize=${VATRO_SANITIZE})
endif()

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# A linker made for speed where the system has one (never required): mold,
# else lld. Links of the test programs dominate incremental builds.
option(VATRO_FAST_LINKER "Link with mold or lld when found" ON)
if(VATRO_FAST_LINKER AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} VATRO_HAVE_LD_${linker})
    if(VATRO_HAVE_LD_${linker})
      add_link_options(-fuse-ld=${linker})
      break()
    endif()
  endforeach()
endif()
