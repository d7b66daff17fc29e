# Cross-compiling for 64-bit Windows with mingw-w64 (win32 thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DRIFNOX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRIFNOX_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${DRIFNOX_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${DRIFNOX_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${DRIFNOX_MINGW_TRIPLET}-gcc-ar-win32 CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${DRIFNOX_MINGW_TRIPLET}-gcc-ranlib-win32 CACHE FILEPATH "Ranlib")

# Everything, the C++ runtime included, goes into the executable: it imports
# nothing but system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and headers come from the cross sysroot and the cross-built
# dependencies (appended to CMAKE_FIND_ROOT_PATH), programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${DRIFNOX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
