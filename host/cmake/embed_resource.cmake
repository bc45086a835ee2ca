# Script mode: writes OUT, a C++ source holding the bytes of IN and registering them as resource NAME.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
if(size EQUAL 0)
  set(bytes "0x00,") # an empty file still needs a non-empty array; its size stays 0
endif()
file(WRITE ${OUT} "// Generated from ${IN}: the embedded resource ${NAME}.\n"
  "#include <cstddef>\n#include <string>\n\n"
  "namespace host {\nvoid RegisterResource(const std::string& Name, const unsigned char* Data, size_t Size);\n}\n\n"
  "namespace {\nconst unsigned char Data_${IDENT}[] = {\n    ${bytes}\n};\n"
  "const bool Registered_${IDENT} = (host::RegisterResource(\"${NAME}\", Data_${IDENT}, ${size}), true);\n}\n")
