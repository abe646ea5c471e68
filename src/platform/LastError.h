#pragma once

#include <cstdint>

// The per-thread last error of the platform layer. It holds the codes of the desktop system the framework
// was first written for, so that the framework maps every failure through one table.
namespace tessera::platform {

constexpr std::uint32_t ERROR_SUCCESS = 0;
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr std::uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr std::uint32_t ERROR_NO_MORE_FILES = 18;
constexpr std::uint32_t ERROR_WRITE_PROTECT = 19;
constexpr std::uint32_t ERROR_NOT_READY = 21;
constexpr std::uint32_t ERROR_SEEK = 25;
constexpr std::uint32_t ERROR_WRITE_FAULT = 29;
constexpr std::uint32_t ERROR_READ_FAULT = 30;
constexpr std::uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr std::uint32_t ERROR_WRONG_DISK = 34;
constexpr std::uint32_t ERROR_NOT_SUPPORTED = 50;
constexpr std::uint32_t ERROR_FILE_EXISTS = 80;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_OPEN_FAILED = 110;
constexpr std::uint32_t ERROR_DISK_FULL = 112;
constexpr std::uint32_t ERROR_NEGATIVE_SEEK = 131;
constexpr std::uint32_t ERROR_SEEK_ON_DEVICE = 132;
constexpr std::uint32_t ERROR_BUSY = 170;
constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
constexpr std::uint32_t ERROR_FILE_TOO_LARGE = 223;
constexpr std::uint32_t ERROR_UNRECOGNIZED_VOLUME = 1005;
constexpr std::uint32_t ERROR_FILE_INVALID = 1006;
constexpr std::uint32_t ERROR_UNRECOGNIZED_MEDIA = 1785;
constexpr std::uint32_t ERROR_CANT_RESOLVE_FILENAME = 1921;

// A POSIX error without a counterpart becomes this bit (the application-defined range) plus its number:
// no table row has it, and the number stays readable.
constexpr std::uint32_t ERROR_UNMAPPED_ERRNO = 0x20000000;

std::uint32_t getLastError();
void setLastError(std::uint32_t code);

// The code for a POSIX error number (0 gives ERROR_SUCCESS).
std::uint32_t errorFromErrno(int error);
void setLastErrorFromErrno(int error);

} // namespace tessera::platform
