#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tessera::test {

// Every input the tests give a translator is also a seed for its fuzzer: when TESSERA_FUZZ_SEEDS names
// a folder, the bytes are written to <folder>/<kind>/<hash of the bytes>.
inline void recordSeed(const char* kind, const std::vector<unsigned char>& bytes)
{
    const char* folder = std::getenv("TESSERA_FUZZ_SEEDS");
    if (!folder || !*folder)
        return;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 0x100000001b3ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const std::filesystem::path path = std::filesystem::path(folder) / kind;
    std::filesystem::create_directories(path);
    std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace tessera::test
