# cmake -DDLL=x.dll -DLIST=exports.txt -DOBJDUMP=... -DCXXFILT=... -DSCRATCH=file
#   -P CheckDllExports.cmake
# Fails unless the DLL exports exactly the names of LIST (one per line, '#'
# starts a comment), C++ names compared as c++filt shows them.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# The name table follows "[Ordinal/Name Pointer] Table"; each entry reads
# "[   0] name" (newer binutils: "[   0] +base[   1] 0000 name").
string(REPLACE "\n" ";" lines "${dump}")
set(in_table FALSE)
set(mangled "")
foreach(line IN LISTS lines)
  if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(in_table TRUE)
  elseif(in_table)
    if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] (\\+base\\[ *[0-9]+\\] [0-9a-fA-F]+ )?(.+)$")
      string(APPEND mangled "${CMAKE_MATCH_2}\n")
    elseif(NOT line STREQUAL "")
      set(in_table FALSE)
    endif()
  endif()
endforeach()

file(WRITE ${SCRATCH} "${mangled}")
execute_process(COMMAND ${CXXFILT} INPUT_FILE ${SCRATCH} OUTPUT_VARIABLE plain RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CXXFILT} failed")
endif()
string(REGEX REPLACE "\n$" "" plain "${plain}")
string(REPLACE "\n" ";" exported "${plain}")

file(STRINGS ${LIST} listed)
list(FILTER listed EXCLUDE REGEX "^#")

set(missing ${listed})
list(REMOVE_ITEM missing ${exported})
set(extra ${exported})
list(REMOVE_ITEM extra ${listed})
list(LENGTH exported count)
if(missing OR extra)
  string(REPLACE ";" "\n  " missing "${missing}")
  string(REPLACE ";" "\n  " extra "${extra}")
  message(FATAL_ERROR "${DLL}: exports differ from ${LIST}\nmissing:\n  ${missing}\nextra:\n  ${extra}")
endif()
message(STATUS "${DLL}: the ${count} listed exports, nothing else")
