# Third-party libraries, all taken from the system (Debian packages on Linux,
# cross-built copies for Windows and the web).
find_package(PkgConfig REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)

if(NOT WIN32)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(Freetype REQUIRED)
endif()
# The web build needs nothing more.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(PNG REQUIRED)
  # The Vorbis encoder makes our sample tune and the test fixtures.
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET GLOBAL vorbisenc)
  if(DRIFNOX_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(DRIFNOX_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
