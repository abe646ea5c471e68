/*
 * Creates a uniquely named folder and resolves each file name against it. Names must be relative,
 * since joining an absolute path would replace root.
 */
#include "TempFolder.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include <unistd.h>

namespace tessera::test {

TempFolder::TempFolder(const std::string& prefix)
{
    // The process id and a serial keep parallel test binaries and folders of one binary apart; the random
    // part keeps a rerun from meeting a folder a killed run left behind.
    static std::atomic<int> serial{0};
    std::random_device random;
    // create_directories answers false for a folder that already exists, and the loop then draws
    // another name. With prefix "tessera", process 42 and serial 0 the name is "tessera-42-0-" and
    // a random number.
    do
        root = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(serial++) + "-" + std::to_string(random()));
    while (!std::filesystem::create_directories(root));
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(root, ignored);
}

std::string TempFolder::create(const std::string& name, const std::string& bytes) const
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(root / name, std::ios::binary) << bytes;
    return path(name);
}

std::string TempFolder::create(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path(name);
}

std::string TempFolder::copy(const std::string& from, const std::string& name) const
{
    // Throws if the name is already taken.
    std::filesystem::copy_file(from, root / name);
    return path(name);
}

std::string TempFolder::makeFolder(const std::string& name) const
{
    std::filesystem::create_directory(root / name);
    return path(name);
}

void TempFolder::remove(const std::string& name) const
{
    std::filesystem::remove(root / name);
}

std::string TempFolder::contents(const std::string& name) const
{
    std::ifstream in(root / name, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tessera::test
