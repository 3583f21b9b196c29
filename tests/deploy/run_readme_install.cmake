# Runs the README's install block as written, in a copy of the source tree
# that holds what a fresh clone holds (the files git tracks, as they are in
# the working tree): it builds with scripts/run.sh, installs into ./stage,
# builds the consumer agent against the stage and runs it against the
# installed simulator. The simulator serves a runtime directory of the
# test's own (DSLSIM_DIR), and is stopped by its pid whatever the block did.
#   cmake -DSOURCE_DIR=<source tree> -DWORK=<scratch dir> [-DJOBS=<n>]
#         -P run_readme_install.cmake
foreach(var SOURCE_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# ---- the block ------------------------------------------------------------------------

# The indented lines after the sentence that introduces the block, up to the
# first line that is neither indented nor empty (read with sed: a CMake list
# would take the block's line-end backslashes as escapes).
execute_process(
  COMMAND sh -c "sed -n '/installed prefix like this:$/,/^[^ ]/p' \"$1\" | sed -n 's/^    //p'"
          sh "${SOURCE_DIR}/README.md"
  OUTPUT_VARIABLE block RESULT_VARIABLE rc)
if(NOT block MATCHES "cmake --install")
  message(FATAL_ERROR "no install block found in ${SOURCE_DIR}/README.md:\n${block}")
endif()

# ---- a fresh clone ------------------------------------------------------------------

set(clone "${WORK}/clone")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${clone}")
execute_process(COMMAND git -C "${SOURCE_DIR}" ls-files -z OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SOURCE_DIR} is not a git work tree: no fresh clone to copy")
endif()
execute_process(COMMAND sh -c "git -C \"$1\" ls-files -z | (cd \"$1\" && xargs -0 cp -P --parents -t \"$2\" --)"
                        sh "${SOURCE_DIR}" "${clone}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "copying the tracked files failed: ${err}")
endif()
file(WRITE "${WORK}/readme-install.sh" "set -e\n${block}")

# ---- running it -----------------------------------------------------------------------

string(RANDOM LENGTH 8 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 tag)
set(runtime "/tmp/dslrm-readme-${tag}")
set(ENV{DSLSIM_DIR} "${runtime}")
if(JOBS)
  set(ENV{DSL_JOBS} "${JOBS}")
endif()
unset(ENV{PKG_CONFIG_PATH})
execute_process(COMMAND bash "${WORK}/readme-install.sh" WORKING_DIRECTORY "${clone}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

# Whatever happened, no simulator outlives the test.
if(EXISTS "${runtime}/dslmgr-sim.pid")
  file(STRINGS "${runtime}/dslmgr-sim.pid" pid LIMIT_COUNT 1 REGEX "^[0-9]+")
  if(pid)
    execute_process(COMMAND kill -9 ${pid} ERROR_QUIET)
  endif()
endif()
file(REMOVE_RECURSE "${runtime}")

if(NOT rc EQUAL 0)
  string(LENGTH "${err}" n)
  if(n GREATER 6000)
    math(EXPR from "${n} - 6000")
    string(SUBSTRING "${err}" ${from} -1 err)
  endif()
  message(FATAL_ERROR "the README's install block failed (${rc}):\n${block}\n---- stdout ----\n${out}\n---- stderr (end) ----\n${err}")
endif()
if(NOT out MATCHES "port 0: ")
  message(FATAL_ERROR "the agent printed no line of port 0:\n${out}")
endif()
message(STATUS "${out}")
file(REMOVE_RECURSE "${WORK}")
