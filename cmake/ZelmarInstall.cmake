# Installation (cmake --install <build> [--prefix <folder>] [--component <name>]).
#
#   component programs: bin/zelmar, bin/velmesh, bin/vzelmar (when the viewer is built)
#   component calvex:   lib/libcalvex.so with its soname links, lib/libzelmar_matrix.a,
#                       the headers under include/zelmar/{numerics,matrix},
#                       lib/cmake/calvex (package calvex: calvex::calvex, calvex::matrix)
#                       and lib/pkgconfig/calvex.pc
#
# libcalvex.so keeps its own copy of the Matrix code hidden (it exports only
# its 13 functions), so a program that builds the matrices it hands to svd and
# pinv links the matrix library as well; calvex::calvex and calvex.pc both
# bring it. Both the package and calvex.pc find the prefix from their own
# place, so an installed tree can be moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZELMAR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/calvex)
set(ZELMAR_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(ZELMAR_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/zelmar)
foreach(_dir CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
  if(IS_ABSOLUTE "${${_dir}}")
    message(FATAL_ERROR "${_dir} must be relative to the prefix, so that the install can be moved")
  endif()
endforeach()

# ---- programs ---------------------------------------------------------------
set(_zelmar_programs zelmar velmesh)
if(TARGET vzelmar)
  list(APPEND _zelmar_programs vzelmar)
endif()
install(TARGETS ${_zelmar_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# ---- calvex -----------------------------------------------------------------
set_target_properties(zelmar_matrix PROPERTIES EXPORT_NAME matrix)

# A library built under sanitizers calls their runtime, which the program
# that links it must bring: clients of such an install link with the same
# -fsanitize flags.
set(ZELMAR_CLIENT_LINK_FLAGS "")
if(ZELMAR_SANITIZE)
  string(REPLACE ";" "," _zelmar_san "${ZELMAR_SANITIZE}")
  set(ZELMAR_CLIENT_LINK_FLAGS -fsanitize=${_zelmar_san})
  target_link_options(calvex INTERFACE $<INSTALL_INTERFACE:${ZELMAR_CLIENT_LINK_FLAGS}>)
  target_link_options(zelmar_matrix INTERFACE $<INSTALL_INTERFACE:${ZELMAR_CLIENT_LINK_FLAGS}>)
endif()

install(TARGETS calvex zelmar_matrix EXPORT calvexTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT calvex
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT calvex
        INCLUDES DESTINATION ${ZELMAR_INSTALL_HEADERDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/numerics/calvex.h
        DESTINATION ${ZELMAR_INSTALL_HEADERDIR}/numerics COMPONENT calvex)
install(FILES ${PROJECT_SOURCE_DIR}/src/matrix/Matrix.h ${PROJECT_SOURCE_DIR}/src/matrix/MatrixErrors.h
        DESTINATION ${ZELMAR_INSTALL_HEADERDIR}/matrix COMPONENT calvex)

get_target_property(ZELMAR_CALVEX_VERSION calvex VERSION)
install(EXPORT calvexTargets NAMESPACE calvex:: DESTINATION ${ZELMAR_INSTALL_CMAKEDIR} COMPONENT calvex)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/calvexConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/calvexConfig.cmake
                              INSTALL_DESTINATION ${ZELMAR_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/calvexConfigVersion.cmake
                                 VERSION ${ZELMAR_CALVEX_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/calvexConfig.cmake ${PROJECT_BINARY_DIR}/calvexConfigVersion.cmake
        DESTINATION ${ZELMAR_INSTALL_CMAKEDIR} COMPONENT calvex)

# calvex.pc names its prefix relative to its own folder (${pcfiledir}).
file(RELATIVE_PATH ZELMAR_PC_TO_PREFIX /prefix/${ZELMAR_INSTALL_PKGCONFIGDIR} /prefix)
string(REGEX REPLACE "/$" "" ZELMAR_PC_TO_PREFIX "${ZELMAR_PC_TO_PREFIX}")
string(JOIN " " ZELMAR_PC_LIBS -L\${libdir} -lcalvex -lzelmar_matrix ${ZELMAR_CLIENT_LINK_FLAGS})
configure_file(${CMAKE_CURRENT_LIST_DIR}/calvex.pc.in ${PROJECT_BINARY_DIR}/calvex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/calvex.pc DESTINATION ${ZELMAR_INSTALL_PKGCONFIGDIR} COMPONENT calvex)
