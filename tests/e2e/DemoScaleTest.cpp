// The demonstration on a display of twice the usual density: the same scene at twice the resolution. It
// runs on an X server of its own, whose resource database it changes.
#include "DemoDriver.h"

#include "support/TempFolder.h"
#include "support/Watchdog.h"
#include "support/x11/OwnXServer.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    int at(int x, int y, int c) const { return rgb[(std::size_t(y) * width + x) * 3 + c]; }
};

std::optional<Picture> readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        return std::nullopt;
    return picture;
}

// Mean difference per channel between a picture and a region of another (x0, y0, with `step` pixels of
// it, averaged, to each pixel of the first).
double difference(const Picture& small, const Picture& large, int step, int x0 = 0, int y0 = 0)
{
    double total = 0.0;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int dy = 0; dy < step; ++dy)
                    for (int dx = 0; dx < step; ++dx)
                        sum += large.at(x0 + step * x + dx, y0 + step * y + dy, c);
                total += std::abs(sum / (step * step) - small.at(x, y, c));
            }
    return total / (double(small.width) * small.height * 3);
}

Picture shoot(const std::string& path)
{
    e2e::DemoProcess demo(e2e::demoPath(), e2e::runFolder(), {}, false, {"--frames", "150", "--screenshot", path});
    EXPECT_EQ(demo.waitForExit(90s), std::optional<int>(1)) << demo.output() << demo.errors();
    std::optional<Picture> picture = readPng(path);
    EXPECT_TRUE(picture) << "no screenshot at " << path;
    return picture ? *picture : Picture{};
}

} // namespace

TEST(DemoScaleTest, AtXftDpi192ThePictureIsTheSameSceneAtTwiceTheResolution)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    tessera::test::Watchdog watchdog{240s};
    tessera::test::OwnXServer server("2048x1536x24");
    ASSERT_TRUE(server.started()) << "Xvfb did not start";
    const tessera::test::TempFolder folder("tessera-demo-scale");

    ASSERT_EQ(std::system("echo 'Xft.dpi: 192' | xrdb -merge"), 0);
    Picture twice = shoot(folder.path("twice.png"));
    ASSERT_EQ(std::system("xrdb -remove"), 0);
    Picture once = shoot(folder.path("once.png"));
    ASSERT_EQ(twice.width, 1200);
    ASSERT_EQ(twice.height, 1000);
    ASSERT_EQ(once.width, 600);
    ASSERT_EQ(once.height, 500);

    // Scaled down, the large picture is the small one but for the edges' antialiasing; its top-left quarter
    // (what a viewport in units instead of pixels would show) is not.
    double scaledDown = difference(once, twice, 2);
    double quarter = difference(once, twice, 1);
    EXPECT_LT(scaledDown, 3.0);
    EXPECT_GT(quarter, 3.0 * scaledDown);
    std::printf("mean difference per channel: %.2f scaled down, %.2f for the top-left quarter\n", scaledDown, quarter);
}
