# The web build's zlib. Of zlib the toolkit uses crc32 alone (the driver file's check),
# and no zlib built for WebAssembly comes with Debian's emscripten (its own port would
# be downloaded at build time), so web/zlib supplies that one function with zlib's
# interface. The page's test checks that the driver file built with it is byte for byte
# the one the native build makes with the real zlib.
add_library(web_zlib STATIC ${CMAKE_CURRENT_LIST_DIR}/../zlib/crc32.cpp)
target_include_directories(web_zlib PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../zlib)
add_library(ZLIB::ZLIB ALIAS web_zlib)
set(ZLIB_FOUND TRUE)
