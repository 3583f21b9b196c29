# Cross build for the target: 32-bit big-endian MIPS Linux, Debian's cross
# compiler; tests run under qemu-user with the cross sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_C_COMPILER mips-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mips-linux-gnu-g++)
set(DSL_MIPS_SYSROOT /usr/mips-linux-gnu)
# Target libraries built here (yajl) live under DSL_TARGET_PREFIX; by default
# where scripts/target-yajl.sh puts them.
if(NOT DSL_TARGET_PREFIX)
  get_filename_component(DSL_TARGET_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../.deps/mips-linux-gnu ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${DSL_MIPS_SYSROOT} ${DSL_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips;-L;${DSL_MIPS_SYSROOT})
