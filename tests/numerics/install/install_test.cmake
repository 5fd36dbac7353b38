# Installs calvex from the build tree BUILD_DIR into a fresh prefix under
# WORK_DIR, moves that prefix elsewhere (an install must not depend on where
# it was made), then builds the client in CLIENT_DIR against it twice, with
# CMake (find_package) and with the flags of pkg-config, and runs both.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCLIENT_DIR=... -DCXX=... -DBUILD_TYPE=...
#         -DLIBDIR=lib -DINCLUDEDIR=include -P install_test.cmake
# (LIBDIR and INCLUDEDIR: the build's folders under the prefix.)
foreach(var BUILD_DIR WORK_DIR CLIENT_DIR CXX LIBDIR INCLUDEDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_test.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()

# run(<what> <command...>): runs the command, fails the test with its output
# when it fails; its standard output is left in run_output.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${ARGN}\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(stage ${WORK_DIR}/stage)
set(prefix "${WORK_DIR}/moved prefix")

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --component calvex
    --config ${BUILD_TYPE})
file(RENAME ${stage} "${prefix}")

# The library with its soname links, the matrix library, the headers and the
# files that find them.
foreach(link ${LIBDIR}/libcalvex.so ${LIBDIR}/libcalvex.so.1)
  if(NOT IS_SYMLINK "${prefix}/${link}")
    message(FATAL_ERROR "${link} is not a symbolic link")
  endif()
endforeach()
foreach(file ${LIBDIR}/libcalvex.so.1.0.0 ${LIBDIR}/libzelmar_matrix.a
             ${INCLUDEDIR}/zelmar/numerics/calvex.h ${INCLUDEDIR}/zelmar/matrix/Matrix.h
             ${INCLUDEDIR}/zelmar/matrix/MatrixErrors.h ${LIBDIR}/cmake/calvex/calvexConfig.cmake
             ${LIBDIR}/cmake/calvex/calvexConfigVersion.cmake ${LIBDIR}/pkgconfig/calvex.pc)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()

# With CMake; the package must come from the moved prefix, not from the build tree.
set(cmake_build ${WORK_DIR}/client-cmake)
run("configuring the client" ${CMAKE_COMMAND} -S ${CLIENT_DIR} -B ${cmake_build}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${cmake_build}/CMakeCache.txt found_dir REGEX "^calvex_DIR:")
if(NOT found_dir STREQUAL "calvex_DIR:PATH=${prefix}/${LIBDIR}/cmake/calvex")
  message(FATAL_ERROR "the client found calvex elsewhere: ${found_dir}")
endif()
run("building the client with CMake" ${CMAKE_COMMAND} --build ${cmake_build})
run("the client built with CMake" ${cmake_build}/client)
message(STATUS "client built with CMake:\n${run_output}")

# With pkg-config, from the installed calvex.pc alone.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/${LIBDIR}/pkgconfig")
run("pkg-config" ${PKG_CONFIG} --cflags --libs calvex)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
run("pkg-config" ${PKG_CONFIG} --variable=libdir calvex)
separate_arguments(libdir UNIX_COMMAND "${run_output}")  # pkg-config escapes spaces
message(STATUS "pkg-config --cflags --libs calvex: ${pc_flags}")
set(pc_client ${WORK_DIR}/client-pkgconfig)
run("building the client with pkg-config" ${CXX} ${CLIENT_DIR}/client.cpp ${pc_flags}
    "-Wl,-rpath,${libdir}" -o ${pc_client})
run("the client built with pkg-config" ${pc_client})
message(STATUS "client built with pkg-config:\n${run_output}")
