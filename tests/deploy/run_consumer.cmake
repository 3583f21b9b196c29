# Installs the build into a scratch prefix and builds and runs the C
# consumer against it, once through find_package and once through
# pkg-config.
#   cmake -DBUILD_DIR=<build tree> -DWORK=<scratch dir> -DCONSUMER=<consumer sources>
#         -DGENERATOR=<generator> [-DMAKE_PROGRAM=<path>] [-DCONFIG=<config>]
#         [-DC_FLAGS=<flags>] [-DEXE_LINKER_FLAGS=<flags>]
#         host:  -DC_COMPILER=<cc>
#         cross: -DTOOLCHAIN_FILE=<file> -DTARGET_PREFIX=<target libraries>
#                -DEMULATOR=<emulator command, "|"-separated>
#         -P run_consumer.cmake
foreach(var BUILD_DIR WORK CONSUMER GENERATOR)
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

# Only the library's own components: what an integrator installs.
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
foreach(component runtime devel platform host-platform)
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
      --component ${component} ${config_args})
endforeach()

# The library's files and links, as a firmware image takes them.
foreach(path
    include/dslremotemgmt.h
    include/dslremotemgmt/platform/dsl_shm_interface.h
    include/dslremotemgmt/host/dslsim.h
    lib/libdslremotemgmt.so.1.0.0
    lib/libdslremotemgmt.a
    lib/pkgconfig/dslremotemgmt.pc
    lib/pkgconfig/dslremotemgmt-hostplatform.pc
    lib/cmake/dslremotemgmt/dslremotemgmtConfig.cmake
    lib/cmake/dslremotemgmt/dslremotemgmtConfigVersion.cmake)
  if(NOT EXISTS "${prefix}/${path}" OR IS_SYMLINK "${prefix}/${path}")
    message(FATAL_ERROR "not installed as a file: ${prefix}/${path}")
  endif()
endforeach()
foreach(link_target
    "libdslremotemgmt.so.1=libdslremotemgmt.so.1.0.0"
    "libdslremotemgmt.so=libdslremotemgmt.so.1")
  string(REPLACE "=" ";" pair "${link_target}")
  list(GET pair 0 link)
  list(GET pair 1 target)
  if(NOT IS_SYMLINK "${prefix}/lib/${link}")
    message(FATAL_ERROR "not a symbolic link: ${prefix}/lib/${link}")
  endif()
  file(READ_SYMLINK "${prefix}/lib/${link}" points_to)
  if(NOT points_to STREQUAL target)
    message(FATAL_ERROR "${prefix}/lib/${link} points to ${points_to}, not ${target}")
  endif()
endforeach()

set(generator_args -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()

set(exe_linker_flags "${EXE_LINKER_FLAGS}")
set(emulator "")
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
    # check the library's own references, the loader to run the programs
    # (the installed library carries no run path).
    list(APPEND generator_args "-DDSL_TARGET_PREFIX=${TARGET_PREFIX}")
    string(APPEND exe_linker_flags " -Wl,-rpath-link,${TARGET_PREFIX}/lib")
    set(ENV{LD_LIBRARY_PATH} "${TARGET_PREFIX}/lib")
  endif()
  string(REPLACE "|" ";" emulator "${EMULATOR}")
elseif(C_COMPILER)
  list(APPEND generator_args "-DCMAKE_C_COMPILER=${C_COMPILER}")
else()
  message(FATAL_ERROR "neither TOOLCHAIN_FILE nor C_COMPILER is set")
endif()
list(APPEND generator_args "-DCMAKE_C_FLAGS=${C_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${exe_linker_flags}")

# Each way of finding the library gets a build of its own and sees only
# its own search path.
set(programs_package consumer_shared consumer_static)
set(programs_pkgconfig consumer_pkgconfig)
foreach(via package pkgconfig)
  set(build "${WORK}/consumer-${via}")
  if(via STREQUAL "package")
    set(search "-DCMAKE_PREFIX_PATH=${prefix}")
    unset(ENV{PKG_CONFIG_PATH})
  else()
    set(search "-DPKG_CONFIG_USE_CMAKE_PREFIX_PATH=OFF")
    set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
    if(TOOLCHAIN_FILE)
      # Nothing of the build machine's own.
      set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
    endif()
  endif()
  run("${CMAKE_COMMAND}" -S "${CONSUMER}" -B "${build}" ${generator_args}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      "-DDSL_CONSUMER_VIA=${via}" "${search}")
  run("${CMAKE_COMMAND}" --build "${build}")
  foreach(program IN LISTS programs_${via})
    execute_process(COMMAND ${emulator} "${build}/${program}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${program} (${via}) failed (${rc}):\n${out}")
    endif()
    message(STATUS "${program} (${via}): ${out}")
  endforeach()
endforeach()
