# The Windows build's third-party libraries: static mingw-w64 builds of
# libjpeg-turbo, libogg and Tremor, made once from Debian's source packages by
# tools/windows-deps.sh when the prefix does not hold them yet. Included before
# the libraries are looked up.
set(DRIFNOX_WINDOWS_DEPS_DIR "${CMAKE_BINARY_DIR}/deps"
    CACHE PATH "Where the cross-built libraries are fetched, built and installed")
set(_drifnox_deps_prefix "${DRIFNOX_WINDOWS_DEPS_DIR}/install")

set(_drifnox_deps_missing FALSE)
foreach(_drifnox_dep libjpeg-turbo libogg libvorbisidec)
  if(NOT EXISTS "${_drifnox_deps_prefix}/.built-${_drifnox_dep}")
    set(_drifnox_deps_missing TRUE)
  endif()
endforeach()
if(_drifnox_deps_missing)
  message(STATUS "Cross-building libjpeg-turbo, libogg and Tremor in ${DRIFNOX_WINDOWS_DEPS_DIR}")
  execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/windows-deps.sh"
            --prefix "${_drifnox_deps_prefix}" --work "${DRIFNOX_WINDOWS_DEPS_DIR}"
            --toolchain "${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake"
    RESULT_VARIABLE _drifnox_deps_result)
  if(NOT _drifnox_deps_result EQUAL 0)
    message(FATAL_ERROR "Cross-building the Windows dependencies failed")
  endif()
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${_drifnox_deps_prefix}")
list(APPEND CMAKE_PREFIX_PATH "${_drifnox_deps_prefix}")
# Only the cross-built .pc files, and with the flags of static linking (Tremor
# needs libogg after it).
set(ENV{PKG_CONFIG_LIBDIR} "${_drifnox_deps_prefix}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
set(PKG_CONFIG_ARGN "--static" CACHE STRING "Arguments to supply to pkg-config")
