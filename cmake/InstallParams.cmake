# The data-model layer in the install tree, beside the core and in the same
# components: its shared library in runtime; its header, archive, link name
# and pkg-config file in devel; its targets in the core's CMake package
# (dslremotemgmt::dslremotemgmt_params, dslremotemgmt::dslremotemgmt_params_static).
# Its core library is installed beside it.
set_target_properties(dslremotemgmt_params PROPERTIES INSTALL_RPATH "$ORIGIN")
dsl_build_tree_includes(dslremotemgmt_params)
dsl_build_tree_includes(dslremotemgmt_params_static)
install(TARGETS dslremotemgmt_params dslremotemgmt_params_static
  EXPORT dslremotemgmtTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT runtime
    NAMELINK_COMPONENT devel
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT devel
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/dslremotemgmt_params.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT devel)
dsl_install_pc_file(dslremotemgmt-params devel)
