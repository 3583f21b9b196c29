# Installs the build into a scratch prefix, checks what the prefix holds, and
# builds and runs C consumers against it: through find_package, through
# CMake's pkg-config module, and with the C compiler and pkg-config on one
# command line as the README shows. The agents among them link the library
# alone and run against a DSL manager in a process of its own (the installed
# dslmgr-sim where the tools are installed, a small C manager everywhere).
# Then the same library built for a device whose platform library is named
# in DSL_DEVICE_PLATFORM_LIBS (here the installed host simulation, as a
# device's platform library would be), installed and run the same way.
#   cmake -DBUILD_DIR=<build tree> -DWORK=<scratch dir> -DCONSUMER=<consumer sources>
#         -DSOURCE_DIR=<source tree> -DGENERATOR=<generator> [-DMAKE_PROGRAM=<path>]
#         [-DCONFIG=<config>] [-DC_FLAGS=<flags>] [-DEXE_LINKER_FLAGS=<flags>]
#         [-DWARNINGS_AS_ERRORS=ON]
#         -DREADELF=<readelf> -DVERSION=<version> [-DTOOLS=ON] [-DMANPAGES=ON]
#         host:  -DC_COMPILER=<cc>
#         cross: -DTOOLCHAIN_FILE=<file> -DTARGET_PREFIX=<target libraries>
#                -DEMULATOR=<emulator command, "|"-separated> -DC_COMPILER=<cc>
#         -P run_consumer.cmake
foreach(var BUILD_DIR WORK CONSUMER SOURCE_DIR GENERATOR READELF VERSION C_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "${cmd}\nfailed (${rc}):\n${out}")
  endif()
endfunction()

set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(RANDOM LENGTH 8 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 tag)
# Sockets live in the runtime directory: a short path keeps them within
# the socket address's length wherever the build tree is.
set(scratch "/tmp/dslrm-deploy-${tag}")
file(MAKE_DIRECTORY "${scratch}")

set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
set(components runtime devel platform host-platform)
if(TOOLS)
  list(APPEND components tools)
endif()
foreach(component IN LISTS components)
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
      --component ${component} ${config_args})
endforeach()

# ---- what the prefix holds ---------------------------------------------------------

function(expect_files root)
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS "${root}/${path}" OR IS_SYMLINK "${root}/${path}")
      message(FATAL_ERROR "not installed as a file: ${root}/${path}")
    endif()
  endforeach()
endfunction()

function(expect_links root)
  foreach(link_target IN LISTS ARGN)
    string(REPLACE "=" ";" pair "${link_target}")
    list(GET pair 0 link)
    list(GET pair 1 target)
    if(NOT IS_SYMLINK "${root}/lib/${link}")
      message(FATAL_ERROR "not a symbolic link: ${root}/lib/${link}")
    endif()
    file(READ_SYMLINK "${root}/lib/${link}" points_to)
    if(NOT points_to STREQUAL target)
      message(FATAL_ERROR "${root}/lib/${link} points to ${points_to}, not ${target}")
    endif()
  endforeach()
endfunction()

# The library records its platform library by the versioned name, so that a
# runtime install (no development links) starts.
function(expect_needed library name)
  execute_process(COMMAND "${READELF}" -d "${library}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${name}\\]")
    message(FATAL_ERROR "${library} does not need ${name}:\n${dynamic}")
  endif()
endfunction()

expect_files("${prefix}"
  include/dslremotemgmt.h
  include/dslremotemgmt/dsl_port_layout.h
  include/dslremotemgmt/platform/dsl_shm_interface.h
  include/dslremotemgmt/host/dslhost.h
  lib/libdslremotemgmt.so.1.0.0
  lib/libdslremotemgmt.a
  lib/libdslhostplatform.so.1.0.0
  lib/pkgconfig/dslremotemgmt.pc
  lib/pkgconfig/dslremotemgmt-hostplatform.pc
  lib/cmake/dslremotemgmt/dslremotemgmtConfig.cmake
  lib/cmake/dslremotemgmt/dslremotemgmtConfigVersion.cmake)
expect_links("${prefix}"
  "libdslremotemgmt.so.1=libdslremotemgmt.so.1.0.0"
  "libdslremotemgmt.so=libdslremotemgmt.so.1"
  "libdslhostplatform.so.1=libdslhostplatform.so.1.0.0"
  "libdslhostplatform.so=libdslhostplatform.so.1")
expect_needed("${prefix}/lib/libdslremotemgmt.so.1.0.0" libdslhostplatform.so.1)

string(REPLACE "|" ";" emulator "${EMULATOR}")

if(TOOLS)
  set(tool_files bin/dslrmgmt bin/dslmgr-sim
    share/bash-completion/completions/dslrmgmt share/bash-completion/completions/dslmgr-sim)
  if(MANPAGES)
    list(APPEND tool_files share/man/man1/dslrmgmt.1 share/man/man1/dslmgr-sim.1)
  endif()
  expect_files("${prefix}" ${tool_files})
  foreach(tool dslrmgmt dslmgr-sim)
    execute_process(COMMAND "${prefix}/bin/${tool}" --version OUTPUT_VARIABLE said RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT said STREQUAL "${tool} (libdslremotemgmt) ${VERSION}\n")
      message(FATAL_ERROR "${prefix}/bin/${tool} --version said (${rc}): ${said}")
    endif()
  endforeach()
endif()

# ---- building the consumers ----------------------------------------------------------

set(generator_args -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()

set(exe_linker_flags "${EXE_LINKER_FLAGS}")
set(cc_link_flags "")
if(TOOLCHAIN_FILE)
  # The toolchain searches only its roots; the scratch prefix becomes one,
  # as a staging directory would in a firmware build.
  set(toolchain "${WORK}/toolchain.cmake")
  file(WRITE "${toolchain}"
    "include(\"${TOOLCHAIN_FILE}\")\n"
    "list(APPEND CMAKE_FIND_ROOT_PATH \"${prefix}\")\n")
  list(APPEND generator_args "-DCMAKE_TOOLCHAIN_FILE=${toolchain}")
  if(TARGET_PREFIX)
    # The target's yajl lives outside the sysroot: the linker needs it to
    # check the library's own references, the loader to run the programs.
    list(APPEND generator_args "-DDSL_TARGET_PREFIX=${TARGET_PREFIX}")
    string(APPEND exe_linker_flags " -Wl,-rpath-link,${TARGET_PREFIX}/lib")
    list(APPEND cc_link_flags "-Wl,-rpath-link,${TARGET_PREFIX}/lib")
    set(ENV{LD_LIBRARY_PATH} "${TARGET_PREFIX}/lib")
  endif()
else()
  list(APPEND generator_args "-DCMAKE_C_COMPILER=${C_COMPILER}")
endif()
list(APPEND generator_args "-DCMAKE_C_FLAGS=${C_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${exe_linker_flags}")
separate_arguments(c_flags_list UNIX_COMMAND "${C_FLAGS}")
separate_arguments(exe_flags_list UNIX_COMMAND "${EXE_LINKER_FLAGS}")

# pkg-config sees the prefix only (a cross build: nothing of the build
# machine's own either).
function(use_pkgconfig_of root)
  set(ENV{PKG_CONFIG_PATH} "${root}/lib/pkgconfig")
  if(TOOLCHAIN_FILE)
    set(ENV{PKG_CONFIG_LIBDIR} "${root}/lib/pkgconfig")
  endif()
endfunction()

# A CMake build of the consumer project in `build`, with the search given.
function(build_consumer build via)
  run("${CMAKE_COMMAND}" -S "${CONSUMER}" -B "${build}" ${generator_args}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      "-DDSL_CONSUMER_VIA=${via}" ${ARGN})
  run("${CMAKE_COMMAND}" --build "${build}")
endfunction()

# `cc agent.c -o agent $(pkg-config --cflags --libs dslremotemgmt)`, with the
# run path of the README's line so that the program finds the library.
function(build_agent_with_cc output)
  execute_process(COMMAND pkg-config --cflags --libs dslremotemgmt
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  execute_process(COMMAND pkg-config --variable=libdir dslremotemgmt
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs dslremotemgmt failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run("${C_COMPILER}" ${c_flags_list} "${CONSUMER}/agent.c" -o "${output}" ${flags}
      "-Wl,-rpath,${libdir}" ${cc_link_flags} ${exe_flags_list} ${ARGN})
endfunction()

function(run_program name)
  execute_process(COMMAND ${emulator} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} failed (${rc}):\n${out}")
  endif()
  message(STATUS "${name}: ${out}")
endfunction()

# ---- a DSL manager in a process of its own -------------------------------------------

set(runtime "${scratch}/rt")
set(ENV{DSLSIM_DIR} "${runtime}")

function(wait_for path present)
  foreach(i RANGE 600)
    if((present AND EXISTS "${path}") OR (NOT present AND NOT EXISTS "${path}"))
      return()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.1)
  endforeach()
  message(FATAL_ERROR "waited a minute for ${path} to be ${present}")
endfunction()

function(start_manager program)
  execute_process(COMMAND sh -c "\"$@\" >'${scratch}/manager.log' 2>&1 &" sh ${emulator} "${program}" "${runtime}"
    RESULT_VARIABLE rc)
  wait_for("${runtime}/ready" TRUE)
endfunction()

function(stop_manager)
  file(TOUCH "${runtime}/stop")
  wait_for("${runtime}/ready" FALSE)
endfunction()

# Runs each agent against the manager: it must find the library and its
# platform library, start, and read a trained line.
function(run_agents)
  foreach(agent IN LISTS ARGN)
    run_program("${agent}" "${agent}" "${scratch}/agent.log")
  endforeach()
endfunction()

# ---- consumers of the host-platform build --------------------------------------------

unset(ENV{PKG_CONFIG_PATH})
build_consumer("${WORK}/consumer-package" package "-DCMAKE_PREFIX_PATH=${prefix}")
use_pkgconfig_of("${prefix}")
build_consumer("${WORK}/consumer-pkgconfig" pkgconfig "-DPKG_CONFIG_USE_CMAKE_PREFIX_PATH=OFF")
build_agent_with_cc("${WORK}/agent-cc")

foreach(program consumer-package/consumer_shared consumer-package/consumer_static
                consumer-pkgconfig/consumer_pkgconfig)
  run_program("${program}" "${WORK}/${program}")
endforeach()

set(agents "${WORK}/consumer-package/agent" "${WORK}/consumer-pkgconfig/agent" "${WORK}/agent-cc"
  "${WORK}/consumer-package/params_agent" "${WORK}/consumer-pkgconfig/params_agent")
start_manager("${WORK}/consumer-pkgconfig/manager")
run_agents(${agents})
stop_manager()

if(TOOLS)
  # The installed simulator serves the agent as the README shows.
  run("${prefix}/bin/dslmgr-sim" --runtime-dir "${runtime}" --daemon --quiet)
  run_agents("${WORK}/agent-cc")
  run("${prefix}/bin/dslmgr-sim" --runtime-dir "${runtime}" stop)
endif()

# ---- the same library for a device platform named in DSL_DEVICE_PLATFORM_LIBS ---------
#
# An instrumented build's host platform needs the sanitizer's runtime,
# which a device build does not link: that part runs in plain builds only.
if(C_FLAGS MATCHES "-fsanitize")
  message(STATUS "device platform build: skipped in an instrumented build")
else()
  set(device_build "${WORK}/device-build")
  set(device_prefix "${WORK}/device-prefix")
  set(device_args "")
  if(TOOLCHAIN_FILE)
    list(APPEND device_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}" "-DDSL_TARGET_PREFIX=${TARGET_PREFIX}")
  else()
    list(APPEND device_args "-DCMAKE_C_COMPILER=${C_COMPILER}")
  endif()
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${device_build}" -G "${GENERATOR}" ${device_args}
      -DCMAKE_BUILD_TYPE=MinSizeRel -DDSL_WARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
      -DDSL_HOST_PLATFORM=OFF -DDSL_BUILD_TESTS=OFF -DDSL_BUILD_TOOLS=OFF -DDSL_BUILD_BENCH=OFF
      -DDSL_DEVICE_PLATFORM_LIBS=dslhostplatform
      "-DCMAKE_SHARED_LINKER_FLAGS=-L${prefix}/lib")
  run("${CMAKE_COMMAND}" --build "${device_build}" --parallel 4)
  foreach(component runtime devel platform)
    run("${CMAKE_COMMAND}" --install "${device_build}" --prefix "${device_prefix}" --component ${component})
  endforeach()
  expect_files("${device_prefix}" lib/libdslremotemgmt.so.1.0.0 lib/pkgconfig/dslremotemgmt.pc)
  expect_needed("${device_prefix}/lib/libdslremotemgmt.so.1.0.0" libdslhostplatform.so.1)

  # The platform library is where a device keeps its libraries: on the
  # loader's path, and in the linker's view of the target's libraries.
  set(ENV{LD_LIBRARY_PATH} "${prefix}/lib:$ENV{LD_LIBRARY_PATH}")
  list(APPEND cc_link_flags "-Wl,-rpath-link,${prefix}/lib")
  use_pkgconfig_of("${device_prefix}")
  build_agent_with_cc("${WORK}/device-agent-cc")
  unset(ENV{PKG_CONFIG_PATH})
  unset(ENV{PKG_CONFIG_LIBDIR})
  list(FILTER generator_args EXCLUDE REGEX "^-DCMAKE_(EXE_LINKER_FLAGS|TOOLCHAIN_FILE)=")
  list(APPEND generator_args "-DCMAKE_EXE_LINKER_FLAGS=${exe_linker_flags} -Wl,-rpath-link,${prefix}/lib")
  if(TOOLCHAIN_FILE)
    # Only the device's prefix is a root: the host simulation's package
    # must not be found.
    set(device_toolchain "${WORK}/device-toolchain.cmake")
    file(WRITE "${device_toolchain}"
      "include(\"${TOOLCHAIN_FILE}\")\n"
      "list(APPEND CMAKE_FIND_ROOT_PATH \"${device_prefix}\")\n")
    list(APPEND generator_args "-DCMAKE_TOOLCHAIN_FILE=${device_toolchain}")
  endif()
  build_consumer("${WORK}/device-consumer" agent "-DCMAKE_PREFIX_PATH=${device_prefix}")

  start_manager("${WORK}/consumer-pkgconfig/manager")
  run_agents("${WORK}/device-agent-cc" "${WORK}/device-consumer/agent")
  stop_manager()
endif()

file(REMOVE_RECURSE "${scratch}")
