#pragma once

#include <cstdint>

// Directory search: a pattern is a directory, "/" and a wildcard name in which "*" matches any run of
// characters and "?" any one character ("*.*" matches every name). Without "/" the current directory is
// searched. Entries come back in the order the system lists them, "." and ".." included when matched.
namespace tessera::platform {

constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

struct FindFileTime {
    std::uint32_t lowDateTime;
    std::uint32_t highDateTime;
};

// The find record in the layout the framework keeps byte for byte (320 bytes).
struct FindData {
    std::uint32_t fileAttributes;
    FindFileTime creationTime;
    FindFileTime lastAccessTime;
    FindFileTime lastWriteTime;
    std::uint32_t fileSizeHigh;
    std::uint32_t fileSizeLow;
    std::uint32_t reserved0;
    std::uint32_t reserved1;
    char fileName[260];
    char alternateFileName[14];
};
static_assert(sizeof(FindData) == 320, "the find record keeps its 320-byte layout");

struct FindRecord;
using FindHandle = FindRecord*;

// The character that joins a directory and a name in the paths this system writes.
char pathSeparator();
// Whether the character ends a directory in a path: the separator, and on Windows also "/".
bool isPathSeparator(char c);

// The first matching entry; null on failure with ERROR_PATH_NOT_FOUND for a missing directory and
// ERROR_FILE_NOT_FOUND when nothing matches.
FindHandle findFirstFile(const char* pattern, FindData* data);

// The next matching entry; false with ERROR_NO_MORE_FILES at the end.
bool findNextFile(FindHandle handle, FindData* data);

bool findClose(FindHandle handle);

} // namespace tessera::platform
