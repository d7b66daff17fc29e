# Writes OUTPUT, a C++ file defining the bytes of INPUT as
# `extern const unsigned char embeddedFontData[]` and its size.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "extern const unsigned char embeddedFontData[] = {\n${bytes}\n};\n"
  "extern const std::size_t embeddedFontSize = ${size};\n")
