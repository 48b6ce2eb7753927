// zlib.h - the one function of zlib the toolkit uses, for the web build (see
// web/cmake/FindZLIB.cmake): crc32 with zlib's interface and result.
#pragma once

#include <cstddef>

typedef unsigned int uInt;
typedef unsigned long uLong;
typedef unsigned char Bytef;
#define Z_NULL 0

extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len);
