# The third-party libraries of a cross-build (DRIFNOX_CROSS_TARGET: windows or
# web), made once from Debian's source packages by scripts/cross-deps.sh into
# build/deps/TARGET, which `make clean` keeps. Included before the libraries
# are looked up; the script only prints the versions when all are built.
set(DRIFNOX_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps"
    CACHE PATH "Where the cross-built libraries are fetched, built and installed")
if(NOT DRIFNOX_CROSS_TARGET MATCHES "^(windows|web)$")
  message(FATAL_ERROR "DRIFNOX_CROSS_TARGET must be windows or web, not '${DRIFNOX_CROSS_TARGET}'")
endif()
set(_drifnox_deps_prefix "${DRIFNOX_DEPS_DIR}/${DRIFNOX_CROSS_TARGET}")

execute_process(
  COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/cross-deps.sh" ${DRIFNOX_CROSS_TARGET}
          --deps "${DRIFNOX_DEPS_DIR}"
  RESULT_VARIABLE _drifnox_deps_result)
if(NOT _drifnox_deps_result EQUAL 0)
  message(FATAL_ERROR "Cross-building the ${DRIFNOX_CROSS_TARGET} libraries failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/scripts/cross-deps.versions")

# Ahead of the toolchain's own sysroot, whose packages would fetch ports.
list(PREPEND CMAKE_FIND_ROOT_PATH "${_drifnox_deps_prefix}")
list(APPEND CMAKE_PREFIX_PATH "${_drifnox_deps_prefix}")
# Only the cross-built .pc files, and with the flags of static linking (Tremor
# needs libogg after it).
set(ENV{PKG_CONFIG_LIBDIR} "${_drifnox_deps_prefix}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
set(PKG_CONFIG_ARGN "--static" CACHE STRING "Arguments to supply to pkg-config")
