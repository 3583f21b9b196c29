# Install tree for firmware build systems: the library, its header, a
# pkg-config file and a CMake package, in components:
#
#   runtime        libdslremotemgmt.so.1 and its versioned file
#   devel          dslremotemgmt.h with dslremotemgmt/dsl_port_layout.h,
#                  libdslremotemgmt.so, libdslremotemgmt.a,
#                  dslremotemgmt.pc, the CMake package
#   platform       the device platform's prototypes (platform/*.h), for
#                  integrators who write the device's platform libraries
#   host-platform  the host simulation (libdslhostplatform.so.1 and its
#                  versioned file, libdslhostplatform.so, dslhost.h,
#                  dslremotemgmt-hostplatform.pc); only when it is built
#   tools          dslrmgmt and dslmgr-sim, their man pages and bash
#                  completions (tools/CMakeLists.txt); only when they are built
#
# A plain `cmake --install` installs all of them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DSL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dslremotemgmt
  CACHE STRING "Where the CMake package goes, relative to the prefix")
set(DSL_INSTALL_PLATFORM_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/dslremotemgmt/platform)
set(DSL_INSTALL_HOST_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/dslremotemgmt/host)

# The targets name their include directories by source path; an installed
# package must not, so those paths hold for the build tree only and the
# install rules below add the installed ones.
function(dsl_build_tree_includes target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    return()
  endif()
  set(wrapped "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^\\$<")
      list(APPEND wrapped "${dir}")
    else()
      list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
endfunction()

# A shipped library (dsl_add_shipped_library) and its header: the shared
# object in runtime; the link name, the archive and the header in devel;
# both targets in the CMake package.
function(dsl_install_shipped_library name header)
  dsl_build_tree_includes(${name})
  dsl_build_tree_includes(${name}_static)
  install(TARGETS ${name} ${name}_static
    EXPORT dslremotemgmtTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT runtime
      NAMELINK_COMPONENT devel
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT devel
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT devel)
endfunction()

# ---- the library ------------------------------------------------------------

# Built against the host simulation, the library needs libdslhostplatform.so.1,
# which is installed beside it: its run path leads there from wherever the
# prefix is. A device's platform libraries are on the device loader's own path.
if(TARGET dslhostplatform)
  set_target_properties(dslremotemgmt PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

dsl_install_shipped_library(dslremotemgmt ${PROJECT_SOURCE_DIR}/include/dslremotemgmt.h)
# The port block's layout, which the public header includes: beside the
# platform's prototypes, in the public header's own subdirectory.
install(FILES ${PROJECT_SOURCE_DIR}/include/dslremotemgmt/dsl_port_layout.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dslremotemgmt COMPONENT devel)

# ---- the device platform's prototypes ----------------------------------------

file(GLOB DSL_PLATFORM_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.h)
install(FILES ${DSL_PLATFORM_HEADERS}
  DESTINATION ${DSL_INSTALL_PLATFORM_INCLUDEDIR} COMPONENT platform)

# ---- the host simulation -----------------------------------------------------

if(TARGET dslhostplatform)
  dsl_build_tree_includes(dslhostplatform)
  # A versioned name, so that what links it records libdslhostplatform.so.1.
  set_target_properties(dslhostplatform PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 1)
  install(TARGETS dslhostplatform
    EXPORT dslremotemgmtHostPlatformTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT host-platform NAMELINK_COMPONENT host-platform
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${DSL_INSTALL_HOST_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/platform/host/include/dslhost.h
    DESTINATION ${DSL_INSTALL_HOST_INCLUDEDIR} COMPONENT host-platform)
  install(EXPORT dslremotemgmtHostPlatformTargets
    NAMESPACE dslremotemgmt::
    DESTINATION ${DSL_INSTALL_CMAKEDIR} COMPONENT host-platform)
endif()

# ---- CMake package -------------------------------------------------------------

install(EXPORT dslremotemgmtTargets
  NAMESPACE dslremotemgmt::
  DESTINATION ${DSL_INSTALL_CMAKEDIR} COMPONENT devel)

if(TARGET dslhostplatform)
  set(DSL_PACKAGE_HOST_PLATFORM ON)
else()
  set(DSL_PACKAGE_HOST_PLATFORM OFF)
endif()
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/dslremotemgmtConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/dslremotemgmtConfig.cmake
  INSTALL_DESTINATION ${DSL_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR DSL_INSTALL_PLATFORM_INCLUDEDIR)
# The SONAME carries the major version; a consumer built against 1.x runs
# with any later 1.y.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/package/dslremotemgmtConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/dslremotemgmtConfig.cmake
  ${PROJECT_BINARY_DIR}/package/dslremotemgmtConfigVersion.cmake
  DESTINATION ${DSL_INSTALL_CMAKEDIR} COMPONENT devel)

# ---- pkg-config ----------------------------------------------------------------

# What a static link against libdslremotemgmt.a needs besides the archive.
# Device platform libraries may be given as names, paths or linker flags.
set(DSL_PC_LIBS_PRIVATE "")
if(TARGET dslhostplatform)
  list(APPEND DSL_PC_LIBS_PRIVATE -ldslhostplatform)
else()
  foreach(lib IN LISTS DSL_DEVICE_PLATFORM_LIBS)
    if(lib MATCHES "^-" OR IS_ABSOLUTE "${lib}")
      list(APPEND DSL_PC_LIBS_PRIVATE "${lib}")
    else()
      list(APPEND DSL_PC_LIBS_PRIVATE "-l${lib}")
    endif()
  endforeach()
endif()
list(APPEND DSL_PC_LIBS_PRIVATE -lyajl)
list(JOIN DSL_PC_LIBS_PRIVATE " " DSL_PC_LIBS_PRIVATE)

# The prefix is only known at install time (`cmake --install --prefix`), so
# the files are configured twice: now for everything else, then at install
# for the prefix. DESTDIR stays out of them, as staging installs expect.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(DSL_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(DSL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(DSL_PC_PLATFORM_INCLUDEDIR "\${includedir}/dslremotemgmt/platform")
set(DSL_PC_HOST_INCLUDEDIR "\${includedir}/dslremotemgmt/host")
set(DSL_PC_PREFIX "@DSL_PC_PREFIX@")

function(dsl_install_pc_file name component)
  set(stage ${PROJECT_BINARY_DIR}/package)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in ${stage}/${name}.pc.in @ONLY)
  install(CODE "
    set(DSL_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${stage}/${name}.pc.in\" \"${stage}/${name}.pc\" @ONLY)
  " COMPONENT ${component})
  install(FILES ${stage}/${name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${component})
endfunction()

dsl_install_pc_file(dslremotemgmt devel)
if(TARGET dslhostplatform)
  dsl_install_pc_file(dslremotemgmt-hostplatform host-platform)
endif()

# ---- the data-model layer --------------------------------------------------------

# Beside the core and in the same components, with a pkg-config file of its
# own; its core library is installed beside it.
set_target_properties(dslremotemgmt_params PROPERTIES INSTALL_RPATH "$ORIGIN")
dsl_install_shipped_library(dslremotemgmt_params ${PROJECT_SOURCE_DIR}/include/dslremotemgmt_params.h)
dsl_install_pc_file(dslremotemgmt-params devel)

# ---- checks on what ships ------------------------------------------------------

# A device build (no host platform) has no test suite, but the checks on
# the shipped library still apply: exported names, NEEDED entries, size.
if(DSL_BUILD_TESTS AND NOT DSL_HOST_PLATFORM)
  enable_testing()
  add_subdirectory(tests/deploy)
endif()

# ---- what an install takes -------------------------------------------------------

# Every target whose files the rules above and the tools' rules install:
# `cmake --build build/host --target dsl_installed` (scripts/run.sh builds
# it) leaves a tree that `cmake --install` installs whole.
add_custom_target(dsl_installed)
foreach(target dslremotemgmt dslremotemgmt_static dslremotemgmt_params dslremotemgmt_params_static
               dslhostplatform dslrmgmt dslmgr-sim dsltools_docs)
  if(TARGET ${target})
    add_dependencies(dsl_installed ${target})
  endif()
endforeach()
