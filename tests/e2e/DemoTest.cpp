// The real demonstration under X: its window, its picture, its input, its ending.
#include "DemoDriver.h"

#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int width = 600;
constexpr int height = 500;

struct RunningDemo {
    e2e::Display display;
    e2e::DemoProcess process;
    e2e::WindowId window = 0;

    explicit RunningDemo(const std::vector<std::string>& missing = {})
        : process(e2e::demoPath(), e2e::runFolder(), missing)
    {
        auto found = display.waitForWindow("Tessera", 20s);
        if (found)
            window = *found;
    }

    // Closes the window as a window manager would and answers the exit code.
    std::optional<int> close(std::chrono::milliseconds timeout = 2s)
    {
        display.sendDeleteWindow(window);
        return process.waitForExit(timeout);
    }
};

// Pixels whose colour moved by more than a little between two shots of the same size.
std::vector<bool> changedPixels(const e2e::Screenshot& a, const e2e::Screenshot& b)
{
    std::vector<bool> changed(std::size_t(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
            changed[std::size_t(y) * a.width + x] = d > 24;
        }
    return changed;
}

double fraction(const std::vector<bool>& mask, const std::vector<bool>* among = nullptr)
{
    std::size_t hits = 0, total = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (!among || (*among)[i]) {
            ++total;
            hits += mask[i];
        }
    return total ? double(hits) / double(total) : 0.0;
}

// What `xprop` prints for the window's _NET_WM_ICON as plain numbers: width, height, pixels, ...; empty
// when the window has none.
std::vector<unsigned long> iconProperty(e2e::WindowId window)
{
    std::string command = "xprop -id " + std::to_string(window) + " -notype -f _NET_WM_ICON 32c _NET_WM_ICON";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    pclose(pipe);
    std::vector<unsigned long> values;
    std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return values;
    std::istringstream numbers(text.substr(equals + 1));
    std::string item;
    while (std::getline(numbers, item, ','))
        values.push_back(std::stoul(item));
    return values;
}

// The generated icon file's pixels as 0xAARRGGBB words, top row first.
std::vector<unsigned long> iconFilePixels(int& width, int& height)
{
    using namespace tessera;
    auto file = Pointer<io::SystemFile>::adopt(
        io::SystemFile::open((e2e::runFolder() + "/data/tessera.png").c_str(), io::SystemFile::READ));
    graphics::TranslatorPNG translator;
    auto image = Pointer<graphics::Image>::adopt(translator.read(file->getInputStream(), -1));
    width = image->getWidth();
    height = image->getHeight();
    std::vector<unsigned long> pixels;
    const unsigned char* p = image->lock();
    for (int i = 0; i < width * height; ++i, p += 4)
        pixels.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                         static_cast<unsigned long>(p[1]) << 8 | p[2]);
    image->unlock();
    return pixels;
}

} // namespace

TEST(DemoTest, TheWindowShowsTheIconTheGeneratorPainted)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    int width = 0;
    int height = 0;
    std::vector<unsigned long> painted = iconFilePixels(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    {
        RunningDemo demo;
        ASSERT_NE(demo.window, 0u) << demo.process.output();
        std::vector<unsigned long> property = iconProperty(demo.window);
        ASSERT_GE(property.size(), 2u) << "no _NET_WM_ICON";
        EXPECT_EQ(property[0], static_cast<unsigned long>(width));
        EXPECT_EQ(property[1], static_cast<unsigned long>(height));
        // The same image serves both sizes: the first one is the whole property's first half.
        std::vector<unsigned long> shown(property.begin() + 2,
                                         property.begin() + 2 + std::min(property.size() - 2, painted.size()));
        EXPECT_EQ(shown, painted);
        EXPECT_EQ(demo.close(), 1);
    }
    // Without the file the demo runs with the stock icon.
    RunningDemo plain({"data/tessera.png"});
    ASSERT_NE(plain.window, 0u) << plain.process.output();
    EXPECT_TRUE(iconProperty(plain.window).empty());
    EXPECT_EQ(plain.close(), 1);
}

TEST(DemoTest, WhileAButtonIsHeldTheCursorShowsTheDragsKind)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    struct Case {
        int button;
        const char* cursor;
    };
    // Left turns (a hand), middle moves (four arrows), right zooms (up and down).
    const Case cases[] = {{1, "hand2"}, {2, "fleur"}, {3, "sb_v_double_arrow"}};
    for (const Case& c : cases) {
        demo.display.button(demo.window, c.button, true, 300, 250);
        std::string shown;
        for (int step = 0; step < 100 && shown != c.cursor; ++step) {
            // Each motion asks the view for its cursor again.
            demo.display.button(demo.window, 0, false, 300 + step % 7, 250);
            std::this_thread::sleep_for(20ms);
            shown = demo.display.cursorName();
        }
        EXPECT_EQ(shown, c.cursor) << "button " << c.button;
        demo.display.button(demo.window, c.button, false, 300, 250);
        for (int step = 0; step < 100 && shown != "left_ptr"; ++step) {
            demo.display.button(demo.window, 0, false, 300 + step % 7, 252);
            std::this_thread::sleep_for(20ms);
            shown = demo.display.cursorName();
        }
        EXPECT_EQ(shown, "left_ptr") << "after button " << c.button;
    }
    EXPECT_EQ(demo.close(), 1);
}

TEST(DemoTest, OpensShowsTheFilmOverTheSkyAndClosesWithExitCode1)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    EXPECT_EQ(demo.display.size(demo.window), std::make_pair(width, height));
    EXPECT_EQ(demo.display.childSize(demo.window), std::make_pair(width, height));
    EXPECT_GE(demo.process.threadCount(), 3); // main, window looper, ticker

    std::this_thread::sleep_for(2s);
    e2e::Screenshot first = demo.display.capture(demo.window);
    ASSERT_EQ(first.width, width);
    EXPECT_GT(first.standardDeviation(), 8.0) << "the frame is uniform";
    std::this_thread::sleep_for(6s);
    e2e::Screenshot later = demo.display.capture(demo.window);
    // The loop morphs every 5 seconds: where the film moved the picture changed, where only the sky is
    // seen it stayed as it was.
    std::vector<bool> moved = changedPixels(first, later);
    EXPECT_GT(fraction(moved), 0.02) << "the film did not move";
    std::vector<bool> still(moved.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        still[i] = !moved[i];
    EXPECT_GT(fraction(still), 0.05) << "no part of the sky stayed still";

    demo.display.drag(demo.window, 1, 300, 250, 180, 330);
    std::this_thread::sleep_for(500ms);
    e2e::Screenshot turned = demo.display.capture(demo.window);
    EXPECT_GT(fraction(changedPixels(later, turned), &still), 0.3) << "a left drag turns the sky too";

    EXPECT_EQ(demo.close(), std::optional<int>(1));
    EXPECT_FALSE(demo.display.exists(demo.window));
}

// The drag turns on the mouse's own motion, so the screen's edge does not stop it: a drag towards the edge
// from just before it turns the scene as far as the same drag in the middle of the screen.
TEST(DemoTest, ADragTowardsTheScreensEdgeTurnsAsFarAsInTheMiddle)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    auto [screenWidth, screenHeight] = demo.display.screenSize();
    // The window's right edge on the screen's right edge.
    const int left = screenWidth - width;
    demo.display.move(demo.window, left, 100);
    std::this_thread::sleep_for(1s);
    // The film stands still, so that only the camera changes the picture.
    demo.display.key(demo.window, "space");
    std::this_thread::sleep_for(500ms);
    e2e::Screenshot start = demo.display.capture(demo.window);

    auto dragRight = [&](int x) {
        demo.display.button(demo.window, 1, true, x, 250);
        std::this_thread::sleep_for(100ms);
        const std::pair<int, int> pressedAt = demo.display.pointer();
        demo.display.moveBy(400, 0);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(demo.display.pointer(), pressedAt) << "the pointer stays where the drag began";
        demo.display.button(demo.window, 1, false, x, 250);
        std::this_thread::sleep_for(500ms);
        return demo.display.capture(demo.window);
    };
    // In the middle of the screen the pointer has 400 pixels to go; 10 pixels before the edge it has not.
    e2e::Screenshot middle = dragRight(screenWidth / 2 - left);
    demo.display.key(demo.window, "r");
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(start.difference(demo.display.capture(demo.window), 0, 0, width, height), 1.0) << "r did not reset";
    e2e::Screenshot edge = dragRight(width - 10);

    EXPECT_GT(start.difference(middle, 0, 0, width, height), 10.0) << "the drag in the middle did not turn";
    EXPECT_LT(middle.difference(edge, 0, 0, width, height), 1.0) << "the drag at the edge turned otherwise";
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

TEST(DemoTest, TheViewFollowsAResize)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    demo.display.resize(demo.window, 800, 600);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (demo.display.childSize(demo.window) != std::make_pair(800, 600) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(demo.display.childSize(demo.window), std::make_pair(800, 600));
    std::this_thread::sleep_for(500ms);
    e2e::Screenshot shot = demo.display.capture(demo.window);
    EXPECT_EQ(shot.width, 800);
    // The far corner is painted too, not left black from before the resize.
    EXPECT_GT(shot.difference(e2e::Screenshot{shot.width, shot.height, std::vector<std::uint8_t>(shot.rgb.size(), 0)},
                              700, 500, 800, 600),
              5.0);
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}
