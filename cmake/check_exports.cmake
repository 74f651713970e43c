# Run as a test: checks that a shared library's dynamic symbol table holds
# exactly the symbols of its export list (the version script the build wrote).
#   cmake -DLIBRARY=<file.so> -DSCRIPT=<name.exports> -P check_exports.cmake
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE table RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(exported "")
# Local symbols (types b, d, r, t and the like) that a sanitizer build leaves
# in the dynamic table are not exports.
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Zuvw] ([^@ ]+)")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()

file(READ ${SCRIPT} text)
if(NOT text MATCHES "global:([^}]*)local:")
  message(FATAL_ERROR "no export list in ${SCRIPT}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" listed "${CMAKE_MATCH_1}")

list(REMOVE_DUPLICATES exported)
list(REMOVE_DUPLICATES listed)
set(extra ${exported})
list(REMOVE_ITEM extra ${listed})
set(missing ${listed})
if(exported)
  list(REMOVE_ITEM missing ${exported})
endif()
if(extra OR missing)
  message(FATAL_ERROR "${LIBRARY}: exported but not listed: [${extra}]; listed but not exported: [${missing}]")
endif()
list(LENGTH listed n)
message(STATUS "${LIBRARY}: exactly the ${n} listed symbols are exported")
