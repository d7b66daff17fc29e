# Cross-compiling to WebAssembly with Debian's emscripten.
#
# emcc runs node for its JavaScript passes: with a node that is not Debian's
# own, Debian's node modules (acorn) must be named, and emscripten's glue must
# read files rather than fetch them when CMake runs a test program. Both go
# into the environment of every compile and link through the launchers.
# emcc is a Python program started for every call: the system's own
# interpreter starts it in a tenth of the time a version manager's shim takes.
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
set(DRIFNOX_NODE_ENV env NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch)
set(ENV{NODE_PATH} /usr/share/nodejs)
set(ENV{NODE_OPTIONS} --no-experimental-fetch)
if(NOT DEFINED ENV{EMSDK_PYTHON} AND EXISTS /usr/bin/python3)
  set(ENV{EMSDK_PYTHON} /usr/bin/python3)
endif()
if(DEFINED ENV{EMSDK_PYTHON})
  list(APPEND DRIFNOX_NODE_ENV "EMSDK_PYTHON=$ENV{EMSDK_PYTHON}")
endif()
find_program(DRIFNOX_NODE NAMES node nodejs REQUIRED)
# Test programs of try_run run under node, without the options emcmake adds
# (which a newer node refuses).
set(CMAKE_CROSSCOMPILING_EMULATOR "${DRIFNOX_NODE};--no-experimental-fetch"
    CACHE STRING "Runs the target's programs")

include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

# C++ exceptions are caught as natively (emscripten turns catching off by
# default and aborts instead): memory that can't be had leaves a file out, as
# the runtime's handlers say, rather than stopping the page.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${DRIFNOX_NODE_ENV})
  set(CMAKE_${lang}_LINKER_LAUNCHER ${DRIFNOX_NODE_ENV})
endforeach()
