# The Windows release: drifnox.exe with its icon and version resource, the
# sample media beside it, a README, our licence and the notices, zipped by
# CPack. Nothing else is needed to run it: the executable is linked
# statically and loads DirectX by name.
set(DRIFNOX_NATIVE_MEDIA_DIR "${PROJECT_SOURCE_DIR}/build/media"
    CACHE PATH "The sample media made by the native build's drifnox-media")

enable_language(RC)
string(REPLACE "." "," version_commas "${PROJECT_VERSION}")
configure_file(windows/drifnox.rc.in "${CMAKE_CURRENT_BINARY_DIR}/drifnox.rc" @ONLY)
target_sources(drifnox PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/drifnox.rc")

install(TARGETS drifnox RUNTIME DESTINATION .)
# The media come from the native build, which this cross-build cannot run:
# packing without them stops and says what makes them.
install(CODE "foreach(file ka.jp lo.jp music.ogg)
  if(NOT EXISTS \"${DRIFNOX_NATIVE_MEDIA_DIR}/\${file}\")
    message(FATAL_ERROR \"The Windows zip takes the sample media from ${DRIFNOX_NATIVE_MEDIA_DIR}, \"
                        \"which has no \${file}: build the release preset first \"
                        \"(cmake --preset release && cmake --build --preset release)\")
  endif()
endforeach()")
foreach(file ka.jp lo.jp music.ogg)
  install(FILES "${DRIFNOX_NATIVE_MEDIA_DIR}/${file}" DESTINATION .)
endforeach()
# CRLF: Notepad before Windows 10 shows a LF-only file as one line.
configure_file(windows/README.txt.in "${CMAKE_CURRENT_BINARY_DIR}/README.txt" @ONLY
               NEWLINE_STYLE CRLF)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/README.txt" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)

include(ThirdPartyNotices.cmake)
drifnox_third_party_notices("${notices_dir}" libjpeg-turbo Tremor libogg)
install(DIRECTORY "${notices_dir}/" DESTINATION third-party)

set(CPACK_PACKAGE_NAME drifnox)
set(CPACK_PACKAGE_VENDOR "the drifnox developers")
set(CPACK_PACKAGE_DIRECTORY "${DRIFNOX_PACKAGE_DIR}")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "drifnox-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
