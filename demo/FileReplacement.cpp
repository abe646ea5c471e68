/*
 * Writes the bytes to a randomly named sibling of the target and has the platform layer swap it in
 * last, so the target's name is touched only after a complete write.
 */
#include "FileReplacement.h"

#include <platform/FileReplace.h>

#include <cstdio>
#include <random>

namespace tessera::demo {

namespace {

// Unlike any other writer's, this process's or another's, that may write beside the same file.
std::string temporaryName(const std::string& path)
{
    static std::mt19937_64 numbers{std::random_device{}()};
    // A dot, 16 hex digits, ".tmp" and the closing zero take 22 of the 24 bytes.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(numbers()));
    return path + suffix;
}

} // namespace

bool writeFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (path.empty())
        return false;
    const std::string temporary = temporaryName(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(data, 1, size, file) == size;
    // The call stands left of && so that it runs even after a short write; fclose below likewise,
    // or the handle would leak.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && platform::replaceFile(temporary.c_str(), path.c_str()))
        return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace tessera::demo
