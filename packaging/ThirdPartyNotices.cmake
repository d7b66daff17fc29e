# The notices of the third-party code inside our binaries: each library's
# copyright and licence text, as its Debian package states it (our builds are
# made from the same sources, the Windows ones from Debian's source packages).
set(_drifnox_notice_libjpeg-turbo libjpeg62-turbo)
set(_drifnox_notice_Tremor libvorbisidec1)
set(_drifnox_notice_libogg libogg0)
# The encoder linked into drifnox-media.
set(_drifnox_notice_libvorbis libvorbis0a)
set(_drifnox_notice_SDL2 libsdl2-2.0-0)
# The caption font's glyphs, rendered at build time and embedded in the SDL2,
# headless and web builds.
set(_drifnox_notice_DejaVu-Sans-Bold fonts-dejavu-core)

# Copies the notice of each named component into `dir` as <name>.txt.
function(drifnox_third_party_notices dir)
  file(MAKE_DIRECTORY "${dir}")
  foreach(name ${ARGN})
    set(package "${_drifnox_notice_${name}}")
    set(source "/usr/share/doc/${package}/copyright")
    if(NOT EXISTS "${source}")
      message(FATAL_ERROR "The notice of ${name} comes from ${source}: install ${package}")
    endif()
    configure_file("${source}" "${dir}/${name}.txt" COPYONLY)
  endforeach()
endfunction()
