# The order in which the dynamic linker searches a program's libraries.
#
#   norvalent_lookup_first(target LIBRARIES name[|other-name] ...)
#
# At a start the dynamic linker binds every symbol a library takes from
# another, and most of those bindings are the system libraries' own (Qt's,
# SQLite's and GLib's, bound at load and within the library itself).  Each
# lookup walks the program's libraries in their load order until one has
# the symbol, and that order begins with the program's own list of
# libraries, the suite's libraries before the system ones: a lookup for a
# symbol of SQLite walked some forty libraries first.  The executables that
# link `target` name the given libraries first, in the given order (the most
# bound first), so that those walks are short; the libraries load as they
# did (each is one `target` needs anyway, and none of the suite's libraries
# defines a symbol of theirs, so every binding stays the same).  A library
# that is not found on this machine is left out.  Sanitizer builds keep the
# usual order: their run-time library must load first.
function(norvalent_lookup_first target)
  cmake_parse_arguments(A "" "" "LIBRARIES" ${ARGN})
  if(NORVALENT_SANITIZE OR NORVALENT_TSAN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(files "")
  foreach(names IN LISTS A_LIBRARIES)
    string(REPLACE "|" ";" alternatives "${names}")
    list(GET alternatives 0 first)
    string(MAKE_C_IDENTIFIER "NORVALENT_LOOKUP_${first}" var)
    find_library(${var} NAMES ${alternatives} NO_CACHE)
    if(${var})
      list(APPEND files "${${var}}")
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  list(JOIN files " " joined)
  target_link_options(${target} INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:SHELL:-Wl,--push-state,--no-as-needed ${joined} -Wl,--pop-state>")
endfunction()
