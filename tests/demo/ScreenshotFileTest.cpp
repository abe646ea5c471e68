// The screenshot file: written whole or not at all. A write that fails part way (a full disk, a file size
// limit), a folder in the file's place or a missing folder leave an earlier screenshot as it was and no
// temporary file beside it.
#include "FrameCapture.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tessera::demo::test {
namespace {

namespace fs = std::filesystem;

// Noise, so that the file's size stays near the pixels' whatever the writer compresses.
FrameCapture frameOf(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::uint8_t& byte : rgb) {
        seed = seed * 1664525u + 1013904223u;
        byte = std::uint8_t(seed >> 24);
    }
    FrameCapture capture;
    capture.setPixels(width, height, std::move(rgb));
    return capture;
}

std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ScreenshotFileTest : public ::testing::Test {
protected:
    // A good earlier screenshot at shot.png.
    void SetUp() override
    {
        ASSERT_TRUE(frameOf(2, 2, 40).save(shot));
        earlier = bytesOf(shot);
        ASSERT_EQ(earlier, frameOf(2, 2, 40).encodePng());
    }

    tessera::test::TempFolder folder{"tessera-capture"};
    const std::string shot = folder.path("shot.png");
    std::vector<std::uint8_t> earlier;
    // Large enough that no write of it fits a small limit.
    const FrameCapture next = frameOf(64, 64, 200);
};

TEST_F(ScreenshotFileTest, ASavedScreenshotReplacesTheEarlierOneWhole)
{
    ASSERT_TRUE(next.save(shot));
    EXPECT_EQ(bytesOf(shot), next.encodePng());
    EXPECT_EQ(namesIn(folder.folder()), std::set<std::string>{"shot.png"});
}

TEST_F(ScreenshotFileTest, AFailedSaveLeavesWhatWasThereAndNoTemporaryFile)
{
    const std::string inFolder = folder.makeFolder("a folder");
    folder.create("a folder/inside", "kept");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"a folder where the file would be", inFolder},
        {"a missing folder", folder.path("missing/shot.png")},
        {"no name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(next.save(c.path));
        EXPECT_EQ(bytesOf(shot), earlier);
        EXPECT_EQ(namesIn(folder.folder()), (std::set<std::string>{"a folder", "shot.png"}));
        EXPECT_EQ(namesIn(inFolder), std::set<std::string>{"inside"});
        EXPECT_EQ(folder.contents("a folder/inside"), "kept");
    }
}

#ifndef _WIN32
// The write stops part way, as on a full disk: a file size limit in a child process makes every write
// past 100 bytes fail (SIGXFSZ ignored, so the write answers EFBIG instead of ending the child).
TEST_F(ScreenshotFileTest, AWriteThatFailsPartWayLeavesTheEarlierScreenshot)
{
    ASSERT_GT(next.encodePng().size(), 1000u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            100, 100
        };
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        _exit(next.save(shot) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save answered true; 2: no limit could be set";
    EXPECT_EQ(bytesOf(shot), earlier);
    EXPECT_EQ(namesIn(folder.folder()), std::set<std::string>{"shot.png"});
}
#endif

} // namespace
} // namespace tessera::demo::test
