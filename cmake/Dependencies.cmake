# Third-party libraries, all taken from the system (Debian packages on Linux,
# cross-built copies for Windows and the web).

# drifnox_optional_part(SWITCH PACKAGE WHAT LIBRARY): resolves SWITCH (ON,
# OFF or AUTO) to ON or OFF for the rest of the configuration; ON needs
# PACKAGE, AUTO looks for it.
macro(drifnox_optional_part switch package what library)
  if(${switch} STREQUAL "AUTO")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(${switch} ON)
    else()
      set(${switch} OFF)
      message(STATUS "${what} not built: ${library} is not installed (make test installs it)")
    endif()
  elseif(${switch})
    find_package(${package} REQUIRED)
  endif()
endmacro()

find_package(PkgConfig REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)

if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(SDL2 CONFIG REQUIRED)
endif()
# The web build needs nothing more.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  # The SDL2 back end asks the X server what SDL does not tell.
  find_package(X11 REQUIRED)
  # Renders the caption font's glyphs at build time (a cross-build's own
  # build-machine tool finds it itself).
  find_package(Freetype REQUIRED)
  find_package(PNG REQUIRED)
  # The Vorbis encoder makes our sample tune and the test fixtures.
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET GLOBAL vorbisenc)
  drifnox_optional_part(DRIFNOX_TESTS GTest "Tests" "GoogleTest")
  drifnox_optional_part(DRIFNOX_BENCH benchmark "Benchmarks" "Google Benchmark")
else()
  # The cross-builds have no tests or benchmarks of their own.
  foreach(switch DRIFNOX_TESTS DRIFNOX_BENCH)
    if(${switch} STREQUAL "AUTO")
      set(${switch} OFF)
    endif()
  endforeach()
endif()
