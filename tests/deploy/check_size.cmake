# The stripped shared library stays below LIMIT bytes.
#   cmake -DSTRIP=<strip> -DLIBRARY=<.so> -DLIMIT=<bytes> -DWORK=<dir> -P check_size.cmake
foreach(var STRIP LIBRARY LIMIT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${LIBRARY}" NAME)
set(stripped "${WORK}/${name}.stripped")
file(REMOVE "${stripped}")
execute_process(COMMAND "${STRIP}" --strip-all -o "${stripped}" "${LIBRARY}"
  ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${STRIP} ${LIBRARY} failed (${rc}): ${err}")
endif()
file(SIZE "${stripped}" size)
math(EXPR kib "(${size} + 1023) / 1024")
if(NOT size LESS LIMIT)
  message(FATAL_ERROR "${name} stripped: ${size} bytes, not below the limit of ${LIMIT}")
endif()
message(STATUS "${name} stripped: ${size} bytes (about ${kib} KiB; limit ${LIMIT})")
