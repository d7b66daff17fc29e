# Joins OBJECTS and the static ARCHIVES they call into one relocatable
# object, OUTPUT, in which every symbol the archives define is local: the
# object can be linked beside another library that defines the same names
# (libvorbis and the integer decoder share many), and each side's calls stay
# bound to its own functions. Symbols the archives need from elsewhere stay
# undefined for the final link.
#
#   cmake -DLINKER=ld -DNM=nm -DOBJCOPY=objcopy -DOUTPUT=out.o
#         "-DOBJECTS=a.o|b.o" "-DARCHIVES=liba.a|libb.a" -P hide_archives.cmake
# (lists separated by "|": a ";" would end the command in the build's shell)
foreach(var LINKER NM OBJCOPY OUTPUT OBJECTS ARCHIVES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "hide_archives.cmake: ${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" OBJECTS "${OBJECTS}")
string(REPLACE "|" ";" ARCHIVES "${ARCHIVES}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${LINKER} -r -o "${OUTPUT}" ${OBJECTS} ${ARCHIVES})
run(${NM} --defined-only --extern-only --format=posix ${ARCHIVES})
# posix format: "NAME TYPE VALUE SIZE" per symbol, "archive[member]:" headers.
string(REGEX MATCHALL "(^|\n)[^ \n:]+ [A-Za-z] " lines "${out}")
set(names "")
foreach(line ${lines})
  string(REGEX REPLACE "^\n?([^ ]+) .*" "\\1" name "${line}")
  string(APPEND names "${name}\n")
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "hide_archives.cmake: no symbols found in ${ARCHIVES}")
endif()
file(WRITE "${OUTPUT}.local" "${names}")
run(${OBJCOPY} "--localize-symbols=${OUTPUT}.local" "${OUTPUT}")
