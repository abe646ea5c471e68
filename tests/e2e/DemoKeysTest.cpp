// The real demonstration under X as a person drives it: its keys, the wheel, the help overlay, the wire
// loop, its command-line options and what it leaves behind.
#include "DemoDriver.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The window size the demo is expected to open with when no --size is given. The fixed click
// points and overlay rectangles below are laid out for it.
constexpr int width = 600;
constexpr int height = 500;
// The start-up hint has faded by then, so that nothing but the scene changes on its own.
constexpr auto hintGone = 6s;
// A key takes effect at the next frame; frames come every 20 ms.
constexpr auto settle = 300ms;

// One demo in its own copy of the run folder, together with the X connection that steers it. The
// connection is declared first, so a missing X server throws before a process is started, and the
// process is ended before the connection closes.
struct RunningDemo {
    e2e::Display display;
    e2e::DemoProcess process;
    e2e::WindowId window = 0;

    explicit RunningDemo(const std::vector<std::string>& arguments = {})
        : process(e2e::demoPath(), e2e::runFolder(), {}, false, arguments)
    {
        // On a timeout window stays 0, and the constructor reports nothing. Tests must therefore
        // assert that it is not 0 before they use it.
        auto found = display.waitForWindow("Tessera", 20s);
        if (found)
            window = *found;
    }

    e2e::Screenshot shot() const { return display.capture(window); }

    // Returns after about 15 frames (300 ms at 20 ms each), so that a shot taken next shows the
    // key's effect.
    void press(const std::string& keysym)
    {
        display.key(window, keysym);
        std::this_thread::sleep_for(settle);
    }

    // Asks for an orderly end and gives the exit code, or nothing if the demo is still running
    // after the timeout. The destructor then kills it.
    std::optional<int> close(std::chrono::milliseconds timeout = 2s)
    {
        display.sendDeleteWindow(window);
        return process.waitForExit(timeout);
    }
};

using Mask = std::vector<bool>;

// Marks the pixels whose three channel differences add up to more than the threshold, row by row.
// With 24, a change of 8 in each channel is still ignored, while 9, 8 and 8 count. Shot b must be
// at least as large as a.
Mask changedPixels(const e2e::Screenshot& a, const e2e::Screenshot& b, int threshold = 24)
{
    Mask changed(std::size_t(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
            changed[std::size_t(y) * a.width + x] = d > threshold;
        }
    return changed;
}

// Share of marked pixels, from 0 to 1. An empty mask gives 0, so a failed capture cannot pass a
// lower limit.
double fraction(const Mask& mask)
{
    std::size_t hits = 0;
    for (bool bit : mask)
        hits += bit;
    return mask.empty() ? 0.0 : double(hits) / double(mask.size());
}

// Pixels of the mask that differ between the two shots at all.
std::size_t differingWithin(const e2e::Screenshot& a, const e2e::Screenshot& b, const Mask& mask)
{
    // Exact bytes, without the threshold of changedPixels, so one step in one channel already
    // counts. The tests use this to prove that nothing moved.
    std::size_t n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (mask[std::size_t(y) * a.width + x] && std::memcmp(a.at(x, y), b.at(x, y), 3) != 0)
                ++n;
    return n;
}

// Pixels of exactly one colour (give or take 1 per channel for rounding) inside a rectangle.
std::size_t pixelsOfColour(const e2e::Screenshot& shot, const int rgb[3], int x0, int y0, int x1, int y1)
{
    std::size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The bytes become int before the subtraction, so a darker pixel gives a negative
            // difference rather than wrapping round.
            const std::uint8_t* p = shot.at(x, y);
            if (std::abs(p[0] - rgb[0]) <= 1 && std::abs(p[1] - rgb[1]) <= 1 && std::abs(p[2] - rgb[2]) <= 1)
                ++n;
        }
    return n;
}

// Counts pixels with all three channels above 240, as a share of the whole picture. The shot must
// not be empty, because its area is the divisor.
double nearWhiteShare(const e2e::Screenshot& shot)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
        n += shot.rgb[i] > 240 && shot.rgb[i + 1] > 240 && shot.rgb[i + 2] > 240;
    return double(n) / double(shot.width * shot.height);
}

// How many changed pixels lie on a thin line: an unchanged pixel within a few pixels across, one way or
// the other.
double thinShare(const Mask& mask, int w, int h, int reach)
{
    std::size_t thin = 0, total = 0;
    // Points outside the picture count as unchanged, so a marked pixel near the border counts as
    // lying on an edge.
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[std::size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!at(x, y))
                continue;
            ++total;
            bool open = false;
            // Looks left, right, up and down, one pixel further each time, until an unmarked pixel
            // turns up. With a reach of 4, all of a long bar 8 pixels thick is thin; at 9 pixels
            // its middle row is 5 away from either side and is not.
            for (int d = 1; d <= reach && !open; ++d)
                open = !at(x - d, y) || !at(x + d, y) || !at(x, y - d) || !at(x, y + d);
            thin += open;
        }
    // No marked pixels give 0, so a wire that was never drawn fails the test's lower limit.
    return total ? double(thin) / double(total) : 0.0;
}

// The picture a PNG file holds, read by another program than the one that wrote it.
std::optional<e2e::Screenshot> decodePng(const std::string& path)
{
    // The converter first prints width and height as text, then the raw pixels at one byte per
    // channel, all on one stream. The single quotes keep a path with spaces in one piece.
    std::string command = "/usr/bin/convert '" + path + "' -format '%w %h\\n' -write info:- -depth 8 rgb:-";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    e2e::Screenshot shot;
    if (std::fscanf(pipe, "%d %d\n", &shot.width, &shot.height) != 2) {
        pclose(pipe);
        return std::nullopt;
    }
    shot.rgb.resize(std::size_t(shot.width) * shot.height * 3);
    std::size_t got = std::fread(shot.rgb.data(), 1, shot.rgb.size(), pipe);
    // pclose comes first so that the pipe is closed in both cases. A converter that failed, or
    // delivered fewer bytes than the size calls for, gives no picture.
    if (pclose(pipe) != 0 || got != shot.rgb.size())
        return std::nullopt;
    return shot;
}

} // namespace

// The parameter is the X keysym name of the key to press.
class QuitKeyTest : public testing::TestWithParam<const char*> {};

// Exit code 1 is what these tests expect from a normal end, by key, by closing the window or by
// running out of time.
TEST_P(QuitKeyTest, EndsTheDemoWithExitCode1)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(1s);
    // Sent directly rather than through press(), as there is no later frame to wait for.
    demo.display.key(demo.window, GetParam());
    EXPECT_EQ(demo.process.waitForExit(5s), std::optional<int>(1)) << GetParam() << " did not end the demo";
    EXPECT_FALSE(demo.display.exists(demo.window));
}

// Makes one test of each key name.
INSTANTIATE_TEST_SUITE_P(DemoKeysTest, QuitKeyTest, testing::Values("Escape", "q"));

// Pauses the film, checks that nothing moves in its region, turns the view, checks that it stays
// still again, and then resumes. The region is found by comparing two shots taken while the film
// still runs.
TEST(DemoKeysTest, SpaceFreezesTheFilmWhileADragStillTurnsTheView)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(hintGone);
    // The film's region: where the picture changes on its own while the film moves.
    e2e::Screenshot before = demo.shot();
    std::this_thread::sleep_for(1s);
    e2e::Screenshot moving = demo.shot();
    Mask film = changedPixels(before, moving);
    // Guards the checks that follow: with an empty mask, the comparison after the pause would pass
    // without testing anything. One percent of 600 x 500 is 3000 pixels.
    ASSERT_GT(fraction(film), 0.01) << "the film did not move before the pause";

    demo.press("space");
    e2e::Screenshot first = demo.shot();
    std::this_thread::sleep_for(1s);
    e2e::Screenshot second = demo.shot();
    // Only the film's region is compared here, but exactly.
    EXPECT_EQ(differingWithin(first, second, film), 0u) << "the paused film still moves";

    demo.display.drag(demo.window, 1, 300, 250, 200, 320);
    std::this_thread::sleep_for(settle);
    e2e::Screenshot turned = demo.shot();
    // Turning the camera moves the whole scene, so far more must change than when the film moves:
    // 30 percent is 90000 pixels.
    EXPECT_GT(fraction(changedPixels(second, turned)), 0.3) << "a drag no longer turns the paused view";
    std::this_thread::sleep_for(1s);
    // A mask of all true, one entry per pixel (three bytes each), extends the exact comparison to
    // the whole frame.
    EXPECT_EQ(differingWithin(turned, demo.shot(), Mask(turned.rgb.size() / 3, true)), 0u)
        << "the film moved after the drag";

    demo.press("space");
    std::this_thread::sleep_for(1s);
    // The shot before the resume is the reference, since the view has not been turned since. Half
    // a percent is 1500 pixels.
    EXPECT_GT(fraction(changedPixels(turned, demo.shot())), 0.005) << "Space again does not restart the film";
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

// With the film paused, the difference between the shots before and after the key is the wire
// alone, and its area and thickness can be measured.
TEST(DemoKeysTest, WShowsAThinWireAlongTheFilmsEdgeAndHidesItAgain)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(1s);
    demo.press("space");
    e2e::Screenshot bare = demo.shot();
    demo.press("w");
    e2e::Screenshot wired = demo.shot();
    Mask wire = changedPixels(bare, wired);
    // A loop a few pixels thick: more than a speck, far less than the film.
    EXPECT_GT(fraction(wire), 0.002);
    // Together with the line above, this allows between 600 and 24000 of the 300000 pixels.
    EXPECT_LT(fraction(wire), 0.08);
    // Tells a line from a compact patch of the same area: nine in ten of the changed pixels need
    // an unchanged one within 4 pixels.
    EXPECT_GT(thinShare(wire, width, height, 4), 0.9) << "the wire is not a thin line";
    demo.press("w");
    // The frame must return to exactly what it was before the wire appeared.
    EXPECT_EQ(differingWithin(bare, demo.shot(), Mask(bare.rgb.size() / 3, true)), 0u) << "w does not hide it";
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

// The parameter is the keysym name of a key that toggles the help.
class HelpKeyTest : public testing::TestWithParam<const char*> {};

// Compares a paused frame without the help, with it, and without it again. The film must be
// paused, since the area outside the overlay and the final frame are compared byte by byte.
TEST_P(HelpKeyTest, ShowsTheHelpInTheFontAndHidesItAgain)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    // The overlay's two text colours, as the frame buffer holds them.
    const int keyColour[3] = {255, 209, 102};
    // The same colour is looked for in the tests of the hint and of --help-overlay, so a change of
    // the overlay's colours has to be made in each of them.
    const int textColour[3] = {247, 247, 235};
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(hintGone);
    demo.press("space");
    e2e::Screenshot plain = demo.shot();
    demo.press(GetParam());
    e2e::Screenshot help = demo.shot();

    // The overlay sits at the top left and leaves the rest of the frame alone.
    EXPECT_GT(plain.difference(help, 0, 0, 300, 200), 10.0) << "no overlay at the top left";
    // Starts with the whole frame and then takes out the top left 420 x 300 pixels, the only area
    // where the help may draw.
    Mask outside(plain.rgb.size() / 3, true);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 420; ++x)
            outside[std::size_t(y) * width + x] = false;
    EXPECT_EQ(differingWithin(plain, help, outside), 0u) << "the help drew outside its corner";
    // Glyph pixels in the font's two colours, which the scene alone does not have.
    EXPECT_GT(pixelsOfColour(help, keyColour, 0, 0, 420, 300), 150u);
    // The thresholds are far below the full text, so small changes to the wording do not matter,
    // but they cannot be met without text in this colour.
    EXPECT_GT(pixelsOfColour(help, textColour, 0, 0, 420, 300), 400u);
    // Shows that the key colour counted above comes from the overlay and not from the scene behind
    // it.
    EXPECT_LT(pixelsOfColour(plain, keyColour, 0, 0, 420, 300), 10u);

    demo.press(GetParam());
    EXPECT_EQ(differingWithin(plain, demo.shot(), Mask(plain.rgb.size() / 3, true)), 0u) << "the help stays";
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

// Both keys must pass the same checks.
INSTANTIATE_TEST_SUITE_P(DemoKeysTest, HelpKeyTest, testing::Values("h", "F1"));

// Uses two demos in turn: one with the help on from the start without a key press, and one without
// options to watch the hint come and go.
TEST(DemoKeysTest, TheHintFadesAndTheOverlayOptionShowsTheHelpFromTheStart)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    const int textColour[3] = {247, 247, 235};
    RunningDemo demo({"--help-overlay"});
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(1s);
    EXPECT_GT(pixelsOfColour(demo.shot(), textColour, 0, 0, 420, 300), 400u);
    EXPECT_EQ(demo.close(), std::optional<int>(1));

    // The first demo has to be closed by now, because waitForWindow goes by title alone and could
    // otherwise pick its window.
    RunningDemo plain;
    ASSERT_NE(plain.window, 0u) << plain.process.output();
    std::this_thread::sleep_for(1s);
    // "h: help" at the bottom left, gone a few seconds later.
    EXPECT_GT(pixelsOfColour(plain.shot(), textColour, 0, height - 60, 150, height), 20u);
    std::this_thread::sleep_for(hintGone);
    // About 7 seconds have passed since the window appeared. A few stray pixels of the scene are
    // tolerated.
    EXPECT_LT(pixelsOfColour(plain.shot(), textColour, 0, height - 60, 150, height), 5u);
    EXPECT_EQ(plain.close(), std::optional<int>(1));
}

// Changes the camera in two ways, by zooming and by turning, so that the reset has to undo both.
// The pause makes the exact comparison with the starting frame possible.
TEST(DemoKeysTest, TheWheelZoomsAndRResetsTheCamera)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(1s);
    demo.press("space");
    e2e::Screenshot start = demo.shot();
    // Three notches away from the user, with the pointer in the middle of the window.
    demo.display.wheel(demo.window, 300, 250, 3);
    std::this_thread::sleep_for(settle);
    e2e::Screenshot nearer = demo.shot();
    // Proves that the view really changed; otherwise the reset below would have nothing to undo.
    EXPECT_GT(fraction(changedPixels(start, nearer)), 0.02) << "the wheel does not move the film";
    demo.display.drag(demo.window, 1, 300, 250, 220, 300);
    std::this_thread::sleep_for(settle);
    demo.press("r");
    // Zero differing pixels means the camera returns to its precise starting position, not just
    // near it.
    EXPECT_EQ(differingWithin(start, demo.shot(), Mask(start.rgb.size() / 3, true)), 0u)
        << "r does not bring the camera back to its start";
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

// Checks the outer window and its child separately, since the child must be resized along with it.
TEST(DemoKeysTest, FCoversTheScreenWithoutAWindowManagerAndGivesTheWindowBack)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    std::this_thread::sleep_for(1s);
    demo.press("f");
    // Adds to the 300 ms in press(), because a change of window size takes longer than a change in
    // the picture.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(demo.display.size(demo.window), demo.display.screenSize());
    EXPECT_EQ(demo.display.childSize(demo.window), demo.display.screenSize()) << "the view does not follow";
    demo.press("f");
    std::this_thread::sleep_for(500ms);
    // Leaving full screen must restore the earlier size.
    EXPECT_EQ(demo.display.size(demo.window), std::make_pair(width, height));
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

// A sanitizer build starts and ends the process more slowly; the demo's own three seconds are the same.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double START_AND_END_SECONDS = 5.0;
#else
// What start and end may add to the running time: a run of 3 seconds may take up to 5 in an
// ordinary build.
constexpr double START_AND_END_SECONDS = 2.0;
#endif

// Needs no window of its own to look at, so it also runs where the windows are headless.
TEST(DemoOptionsTest, SecondsEndsTheDemoOnTimeWithExitCode1)
{
    // Taken before the process is created, so the measured time includes copying the run folder.
    // It can only be longer than the demo's own run, which makes the lower limit of 3 seconds
    // reliable.
    auto started = std::chrono::steady_clock::now();
    e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder(), {}, false, {"--seconds", "3"});
    std::optional<int> code = process.waitForExit(10s);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(code.has_value()) << "still running after 10 s";
    EXPECT_EQ(*code, 1) << process.output() << process.errors();
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, 3.0 + START_AND_END_SECONDS);
}

// Passes a file name with a space, which reaches the demo as a single argument and the converter
// inside quotes.
TEST(DemoOptionsTest, ScreenshotWritesTheLastFrameAsA600By500Png)
{
    // Declared before the process, so the folder outlives the demo that writes into it.
    const tessera::test::TempFolder folder("tessera-keys");
    const std::string path = folder.path("last frame.png");
    // Six seconds: the frame the README shows.
    e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder(), {}, false, {"--seconds", "6", "--screenshot", path});
    ASSERT_EQ(process.waitForExit(20s), std::optional<int>(1)) << process.output() << process.errors();
    std::optional<e2e::Screenshot> shot = decodePng(path);
    ASSERT_TRUE(shot.has_value()) << "no readable PNG at " << path;
    EXPECT_EQ(shot->width, width);
    EXPECT_EQ(shot->height, height);
    // A frame in one plain colour would have the right size but a deviation of 0.
    EXPECT_GT(shot->standardDeviation(), 8.0) << "the frame is uniform";
    // The film stays a thin transparent film where it crosses the bright horizon, not a white sheet.
    EXPECT_LE(nearWhiteShare(*shot), 0.03);
}

// With no display server at all, --headless renders off-screen: the screenshot is the frame, as on X. A count
// of frames, not seconds, ends it: a sanitizer build on two busy CPUs can take more than seconds to start.
TEST(DemoHeadlessTest, RendersWithNoDisplayServerAndWritesTheFrame)
{
    const tessera::test::TempFolder folder("tessera-headless");
    std::string path = folder.path("shot.png");
    // An optional lets the process start inside the block below and live on after it, when the
    // environment has been restored.
    std::optional<e2e::DemoProcess> process;
    {
        // The child copies the environment when it is forked, so both settings are needed only
        // while emplace runs. Without DISPLAY there is no X server to fall back on, and without
        // TESSERA_PLATFORM the --headless argument alone has to select the back end.
        e2e::EnvironmentSetting noDisplay("DISPLAY", nullptr);
        e2e::EnvironmentSetting noChoice("TESSERA_PLATFORM", nullptr);
        process.emplace(e2e::demoPath(), e2e::runFolder(), std::vector<std::string>{}, false,
                        std::vector<std::string>{"--headless", "--frames", "25", "--screenshot", path});
    }
    ASSERT_EQ(process->waitForExit(60s), std::optional<int>(1)) << process->output() << process->errors();
    std::optional<e2e::Screenshot> shot = decodePng(path);
    ASSERT_TRUE(shot.has_value()) << "no readable PNG at " << path;
    EXPECT_EQ(shot->width, width);
    EXPECT_EQ(shot->height, height);
    EXPECT_GT(shot->standardDeviation(), 8.0) << "the frame is uniform";
    EXPECT_LE(nearWhiteShare(*shot), 0.03);
}

// --frames N advances the film, the wire and the start-up hint by 20 ms of film time a frame, whatever the
// clock does: every run gives the same last frame, headless twice and, where an X server is there, on X11.
// 250 frames end with the hint fading, 5 s of film time after the start.
TEST(DemoHeadlessTest, FramesGiveTheSameLastFrameOnEveryRunAndBackEnd)
{
    // One way to run the demo; the name labels failures and also becomes the name of the
    // screenshot file.
    struct Run {
        const char* name;
        std::vector<std::string> arguments;
        bool onX;
    };
    const Run runs[] = {{"headless", {"--headless", "--frames", "250"}, false},
                        {"headless again", {"--headless", "--frames", "250"}, false},
                        {"x11", {"--frames", "250"}, true}};
    const tessera::test::TempFolder folder("tessera-headless");
    // The first run's picture, which the later runs are compared with.
    std::optional<e2e::Screenshot> first;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        // Leaves out only this run and goes on, whereas GTEST_SKIP would mark the whole test as
        // skipped although the headless runs have been compared.
        if (run.onX && (e2e::windowsAreHeadless() || !std::getenv("DISPLAY"))) {
            std::printf("%s: not run, there is no X server to run on\n", run.name);
            continue;
        }
        std::string path = folder.path(std::string(run.name) + ".png");
        std::vector<std::string> arguments = run.arguments;
        arguments.insert(arguments.end(), {"--screenshot", path});
        std::optional<e2e::DemoProcess> process;
        {
            // Keeps a setting inherited from the test's own environment from choosing another back
            // end. It ends with the block, once the child has its copy.
            e2e::EnvironmentSetting choice("TESSERA_PLATFORM", run.onX ? "x11" : nullptr);
            process.emplace(e2e::demoPath(), e2e::runFolder(), std::vector<std::string>{}, false, arguments);
        }
        ASSERT_EQ(process->waitForExit(60s), std::optional<int>(1)) << process->output() << process->errors();
        std::optional<e2e::Screenshot> shot = decodePng(path);
        ASSERT_TRUE(shot.has_value()) << "no readable PNG at " << path;
        // Must hold before the comparison below, which reads both pictures with the same index.
        ASSERT_EQ(shot->width, width);
        ASSERT_EQ(shot->height, height);
        // The first run has nothing to be compared with, so it is checked for content and stored.
        if (!first) {
            EXPECT_GT(shot->standardDeviation(), 8.0) << "the frame is uniform";
            first = shot;
            continue;
        }
        // Counts whole pixels, three bytes at a time; a difference of one step in one channel is
        // enough.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < shot->rgb.size(); i += 3)
            differing += std::memcmp(&shot->rgb[i], &first->rgb[i], 3) != 0;
        EXPECT_EQ(differing, 0u) << "pixels that differ from the first run's";
    }
}

// A signal and the exit code it must lead to, by the shell's rule of 128 plus the signal number:
// SIGINT is 2, so 130, and SIGTERM is 15, so 143.
struct SignalCase {
    int signal;
    const char* name;
    int exitCode;
};
const SignalCase signalCases[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}};

// Ctrl-C and a termination request end the demo in order, as a close does: the screenshot is written.
TEST(DemoSignalTest, SigintAndSigtermEndItInOrderWithTheScreenshotWritten)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    for (const SignalCase& c : signalCases) {
        SCOPED_TRACE(c.name);
        // Each signal gets a new folder, so a screenshot from the first round cannot stand in for
        // the second.
        const tessera::test::TempFolder folder("tessera-keys");
        const std::string path = folder.path("shot.png");
        RunningDemo demo({"--screenshot", path});
        ASSERT_NE(demo.window, 0u) << demo.process.output();
        // Gives the demo time to get into its loop; a signal during the start has its own test
        // below.
        std::this_thread::sleep_for(1s);
        ASSERT_EQ(::kill(demo.process.pid(), c.signal), 0);
        // waitForExit gives the same number for a process that the signal killed outright. The
        // screenshot checked next is what shows that the demo ended in order.
        EXPECT_EQ(demo.process.waitForExit(10s), std::optional<int>(c.exitCode))
            << demo.process.output() << demo.process.errors();
        std::optional<e2e::Screenshot> shot = decodePng(path);
        ASSERT_TRUE(shot.has_value()) << "no readable PNG at " << path;
        EXPECT_EQ(shot->width, width);
        EXPECT_EQ(shot->height, height);
        EXPECT_GT(shot->standardDeviation(), 8.0) << "the frame is uniform";
    }
}

// A request while the demo still builds its scene ends it as soon as its loop begins.
TEST(DemoSignalTest, ASignalWhileItStartsEndsItOnceItHasStarted)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    e2e::Display display;
    for (const SignalCase& c : signalCases) {
        SCOPED_TRACE(c.name);
        e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder());
        // Passing false returns as soon as the window exists, even if it is not shown yet, so the
        // signal arrives during the start.
        ASSERT_TRUE(display.waitForWindow("Tessera", 20s, false).has_value()) << process.output();
        ASSERT_EQ(::kill(process.pid(), c.signal), 0);
        EXPECT_EQ(process.waitForExit(10s), std::optional<int>(c.exitCode)) << process.output() << process.errors();
    }
}

// The folder in the path does not exist, so writing must fail. Code 3 sets this apart from a
// normal end (1) and a bad option (2), and the message must name the path.
TEST(DemoOptionsTest, AScreenshotThatCannotBeWrittenSaysSoWithExitCode3)
{
    e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder(), {}, false,
                             {"--seconds", "1", "--screenshot", "/nonexistent-folder/shot.png"});
    ASSERT_EQ(process.waitForExit(20s), std::optional<int>(3));
    EXPECT_NE(process.errors().find("/nonexistent-folder/shot.png"), std::string::npos);
}

TEST(DemoOptionsTest, SizeOpensTheWindowAtThatSize)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo({"--size", "800x600"});
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    EXPECT_EQ(demo.display.size(demo.window), std::make_pair(800, 600));
    // The view inside the window must have the requested size too, not only the window around it.
    EXPECT_EQ(demo.display.childSize(demo.window), std::make_pair(800, 600));
    std::this_thread::sleep_for(1s);
    e2e::Screenshot shot = demo.shot();
    // A failed capture has width 0; stopping here keeps the comparison below from reading outside
    // it.
    ASSERT_EQ(shot.width, 800);
    // Compared with an all-black picture, the difference is the mean brightness of the last 100 x
    // 100 pixels. A view still drawn at 600 x 500 would not reach that corner.
    EXPECT_GT(shot.difference(e2e::Screenshot{shot.width, shot.height, std::vector<std::uint8_t>(shot.rgb.size(), 0)},
                              700, 500, 800, 600),
              5.0)
        << "the far corner is not drawn";
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}

// Arguments the demo must refuse, with the piece of text its message has to contain.
struct BadOption {
    std::vector<std::string> arguments;
    const char* named; // what the message must name
};

class BadOptionTest : public testing::TestWithParam<BadOption> {};

// Needs no X server, as the demo has to refuse the arguments before it opens a window.
TEST_P(BadOptionTest, EndsWithExitCode2AndAMessageBeforeAnyWindow)
{
    e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder(), {}, false, GetParam().arguments);
    ASSERT_EQ(process.waitForExit(10s), std::optional<int>(2));
    // Read once and kept, because errors() empties the pipe and a second call for the failure
    // message would return nothing.
    std::string errors = process.errors();
    EXPECT_NE(errors.find(GetParam().named), std::string::npos) << errors;
    EXPECT_NE(errors.find("--help"), std::string::npos) << "the message does not point at --help";
}

// Covers an unknown option, a stray word, a missing value, values that are out of range or
// malformed, a value given to a switch, and --headless on its own, which the headless tests above
// combine with --frames. The case "0" includes the quotation marks, so the message must quote the
// value and another zero in the text does not match.
INSTANTIATE_TEST_SUITE_P(DemoOptionsTest, BadOptionTest,
                         testing::Values(BadOption{{"--frobnicate"}, "--frobnicate"}, BadOption{{"stray"}, "stray"},
                                         BadOption{{"--seconds"}, "--seconds"}, BadOption{{"--seconds", "-1"}, "-1"},
                                         BadOption{{"--seconds", "soon"}, "soon"}, BadOption{{"--size", "800"}, "800"},
                                         BadOption{{"--size", "100x100"}, "100x100"},
                                         BadOption{{"--size", "800x600x2"}, "800x600x2"},
                                         BadOption{{"--help-overlay=yes"}, "--help-overlay"},
                                         BadOption{{"--headless"}, "--headless"}, BadOption{{"--frames", "0"}, "\"0\""},
                                         BadOption{{"--frames", "many"}, "many"}));

// Help that was asked for goes to standard output and ends with 0, unlike the message for a bad
// option, which goes to standard error and ends with 2.
TEST(DemoOptionsTest, HelpListsEveryOptionAndEndsWith0)
{
    e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder(), {}, false, {"--help"});
    ASSERT_EQ(process.waitForExit(10s), std::optional<int>(0));
    std::string text = process.output();
    for (const char* option : {"--seconds", "--screenshot", "--size", "--help-overlay", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}
