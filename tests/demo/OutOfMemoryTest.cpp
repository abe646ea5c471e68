// Memory running out while the demo reads a data file: a child process with a limited address space
// reads a file larger than the limit on a framework thread. It ends as a failed read does, with exit code
// 255 and one line that says what was being done.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct ChildResult {
    std::string output;
    int exitCode = -1;
};

ChildResult runChild(const std::string& file, int limitMegabytes)
{
    std::string command =
        std::string(TESSERA_OUT_OF_MEMORY_CHILD) + " '" + file + "' " + std::to_string(limitMegabytes);
    ChildResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(OutOfMemoryTest, ReadingAFileLargerThanMemoryEndsWithOneLineNamingTheFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limited address space";
#endif
    const tessera::test::TempFolder folder("tessera-out-of-memory");
    // Sparse: a gigabyte that takes no room on the disk.
    const fs::path file = folder.folder() / "big.jpg";
    {
        std::FILE* created = std::fopen(file.c_str(), "wb");
        ASSERT_NE(created, nullptr);
        std::fclose(created);
    }
    fs::resize_file(file, std::uintmax_t(1) << 30);

    ChildResult result = runChild(file.string(), 256);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.output, "out of memory reading " + file.string() + "\n");
}

} // namespace
