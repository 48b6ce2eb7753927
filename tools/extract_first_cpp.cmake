# cmake -DMARKDOWN=<file.md> -DOUT=<file.cpp> -P extract_first_cpp.cmake
# Writes the first ```cpp block of a Markdown file (the fence alone on its line, no
# words after "cpp") to OUT, touching OUT only when it changes. Fails when there is none.
file(READ ${MARKDOWN} text)
string(FIND "${text}" "\n```cpp\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${MARKDOWN} has no ```cpp block")
endif()
math(EXPR start "${start} + 8")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "${MARKDOWN}: the first ```cpp block does not end")
endif()
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" 0 ${end} program)
file(WRITE ${OUT}.new "${program}")
configure_file(${OUT}.new ${OUT} COPYONLY)
