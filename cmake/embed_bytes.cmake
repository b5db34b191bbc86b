# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed_bytes.cmake
# Writes a C++ source that holds the file's bytes as `extern const std::string_view SYMBOL`.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made at build time from ${INPUT}.\n#include <string_view>\nnamespace {\nconst char kBytes[] = {\n${bytes}};\n}\nextern const std::string_view ${SYMBOL}(kBytes, sizeof kBytes);\n")
