# Third-party libraries, all taken from the system (Debian packages on Linux,
# cross-built copies on Windows).
find_package(PkgConfig REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)

if(NOT WIN32)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(Freetype REQUIRED)
  find_package(PNG REQUIRED)
  if(DRIFNOX_TESTS)
    find_package(GTest REQUIRED)
    pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
  endif()
  if(DRIFNOX_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
