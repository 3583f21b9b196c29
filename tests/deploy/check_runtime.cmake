# The shared library needs no C++ runtime: no libstdc++, libgcc_s or
# libatomic among its NEEDED entries, and no undefined reference that only
# the C++ runtime or the unwinder would satisfy.
#   cmake -DREADELF=<readelf> -DNM=<nm> -DLIBRARY=<.so> -P check_runtime.cmake
foreach(var READELF NM LIBRARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${LIBRARY} failed (${rc}): ${err}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${out}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" lib "${entry}")
  list(APPEND needed "${lib}")
endforeach()
if(NOT needed)
  message(FATAL_ERROR "${LIBRARY}: no NEEDED entries found in:\n${out}")
endif()

set(problems "")
foreach(lib IN LISTS needed)
  if(lib MATCHES "^lib(stdc\\+\\+|gcc_s|atomic)\\.")
    list(APPEND problems "NEEDED ${lib}")
  endif()
endforeach()

execute_process(COMMAND "${NM}" -D --undefined-only "${LIBRARY}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D --undefined-only ${LIBRARY} failed (${rc}): ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "([^ @]+)(@[^ ]*)?$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  # __cxa_finalize is glibc's and crtbegin's weak reference in every shared
  # object; any other __cxa_ name (guards, atexit for static destructors,
  # pure virtual) means C++ runtime work.
  if(name STREQUAL "__cxa_finalize")
    continue()
  endif()
  if(name MATCHES "^(_Z|__cxa_|__gxx_personality|_Unwind_)")
    list(APPEND problems "undefined ${name}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${LIBRARY} depends on the C++ runtime:\n  ${text}")
endif()
list(JOIN needed ", " text)
message(STATUS "${LIBRARY}: NEEDED ${text}")
