#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tessera::test {

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a command of the test's own making; its exit code, or -1 when it could not be run.
// The tests that compare with djpeg and ImageMagick need them on the host: the Windows build has neither.
#ifdef _WIN32
#define TESSERA_NEEDS_HOST_TOOLS() GTEST_SKIP() << "Linux only: compares with djpeg and ImageMagick"
#else
#define TESSERA_NEEDS_HOST_TOOLS() static_cast<void>(0)
#endif

inline int runStatus(const std::string& command)
{
    const int status = std::system((command + " 2>/dev/null").c_str());
    return status == -1 ? -1 : (status >> 8) & 0xFF;
}

// True when the command exits with 0.
inline bool run(const std::string& command)
{
    return runStatus(command) == 0;
}

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> pixels;
};

// A binary PPM (P6) or PAM (P7) file as written by djpeg and ImageMagick; no comments are expected.
inline Picture readNetpbm(const std::string& path)
{
    const std::vector<unsigned char> bytes = readBytes(path);
    Picture picture;
    std::string text(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 256));
    std::istringstream header(text);
    std::string magic;
    header >> magic;
    int maximum = 0;
    if (magic == "P6") {
        header >> picture.width >> picture.height >> maximum;
        picture.channels = 3;
        header.get();
    } else if (magic == "P7") {
        std::string key;
        while (header >> key && key != "ENDHDR") {
            if (key == "WIDTH")
                header >> picture.width;
            else if (key == "HEIGHT")
                header >> picture.height;
            else if (key == "DEPTH")
                header >> picture.channels;
            else if (key == "MAXVAL")
                header >> maximum;
            else
                header >> key;
        }
        header.get();
    }
    const auto start = static_cast<std::size_t>(header.tellg());
    EXPECT_EQ(maximum, 255) << path;
    picture.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    EXPECT_EQ(picture.pixels.size(), std::size_t(picture.width) * picture.height * picture.channels) << path;
    return picture;
}

} // namespace tessera::test
