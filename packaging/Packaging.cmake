# The Linux release packages, made by CPack from the install tree: a Debian
# package and a relocatable tarball, both in build/packages/.
set(CPACK_PACKAGE_NAME drifnox)
set(CPACK_PACKAGE_VENDOR "the drifnox developers")
set(CPACK_PACKAGE_CONTACT "drifnox developers <drifnox@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small full-screen audiovisual intro")
set(CPACK_PACKAGE_DESCRIPTION
    "Two pictures cut into one-pixel strips and redrawn every frame in a\n\
sine-driven row order, a bobbing caption, a frame-counted timeline with\n\
white flashes and a looping Ogg Vorbis tune. Escape quits. Includes a\n\
headless capture tool (frames, sound, video) and a media converter.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${DRIFNOX_PACKAGE_DIR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_FILE_NAME "drifnox-${PROJECT_VERSION}-Linux-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# lintian reports no error or warning on the package. Left at its
# informational level: `extra-license-file` (LICENSE beside the copyright
# file, kept because the tarball and the zip carry the same tree),
# `binary-has-unneeded-section .comment` (the compiler's version note, which
# CPack's strip keeps) and a spelling guess in a string of a library.
include(CPack)
