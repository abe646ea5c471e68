// Runs the examples, built against the installed package, as a user would: each one's window is found on
// the X display, looked at, given input and closed as a window manager closes it; what they print and
// answer is checked.
#include "../e2e/DemoDriver.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One example run in a fresh folder, its standard output and error kept in files there.
class Example {
public:
    // The program sits in a folder of its own name, so "cloth" gives
    // TESSERA_EXAMPLES_BUILD/cloth/cloth. With no run folder to copy, it starts in an empty one.
    Example(const std::string& name, const std::vector<std::string>& arguments = {})
        : Example(std::string(TESSERA_EXAMPLES_BUILD) + "/" + name + "/" + name, arguments, "", {})
    {
    }

    // A program run in a copy of runFolder without the files named in missing; without a display when
    // withoutDisplay is set.
    Example(const std::string& program, const std::vector<std::string>& arguments, const std::string& runFolder,
            const std::vector<std::string>& missing, bool withoutDisplay = false)
    {
        if (!runFolder.empty())
            fs::copy(runFolder, folder, fs::copy_options::recursive);
        for (const std::string& name : missing)
            fs::remove(fs::path(folder) / name);
        processId = fork();
        if (processId == 0) {
            if (chdir(folder.c_str()) != 0 || !std::freopen("out.txt", "w", stdout) ||
                !std::freopen("err.txt", "w", stderr))
                _exit(127);
            if (withoutDisplay)
                unsetenv("DISPLAY");
            std::string path = program;
            std::vector<char*> argv{path.data()};
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
    }

    ~Example()
    {
        if (!exitCode && processId > 0) {
            kill(processId, SIGKILL);
            waitpid(processId, nullptr, 0);
        }
    }

    // Polls for the end of the program and returns nothing if it still runs at the deadline, which
    // a test can use to show that it keeps running. The code is kept, because a child can be
    // reaped only once; later calls return it at once.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 20s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!exitCode) {
            int status = 0;
            if (waitpid(processId, &status, WNOHANG) == processId) {
                // Death by a signal is told apart from an ordinary exit as shells do it: signal 11
                // gives 128 + 11 = 139.
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            // Checked after waitpid, so even a timeout of zero looks at the child once.
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(20ms);
        }
        return exitCode;
    }

    // Each call reads the file again, so a running program can be polled; only what it has flushed
    // so far is seen.
    std::string output() const { return read("out.txt"); }
    std::string errors() const { return read("err.txt"); }
    const std::string& getFolder() const { return folder; }

private:
    std::string read(const char* name) const
    {
        // A file that cannot be opened yields an empty string and no error.
        std::ifstream file(fs::path(folder) / name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    tessera::test::TempFolder temporary{"tessera-example"};
    std::string folder = temporary.path();
    int processId = -1;
    std::optional<int> exitCode;
};

// Calls the condition at once and then about every 50 ms until it holds or the limit has passed.
// It runs at least once, and what it stores in captured variables stays from the last call, which
// the tests use to go on with the final screenshot.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Compares each channel by itself; the tolerance absorbs rounding in the drawing and the capture.
bool near(const std::uint8_t* pixel, int r, int g, int b, int tolerance = 4)
{
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}

// Pixels that differ from the background colour.
int countOther(const e2e::Screenshot& shot, int r, int g, int b)
{
    // The tolerance of 8 is wider than the default, so slight variations of the background do not
    // count as drawn pixels.
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            n += near(shot.at(x, y), r, g, b, 8) ? 0 : 1;
    return n;
}

// Turns the wheel over the window with XTest: button 4 turns it away from the user, 5 towards.
void turnWheel(e2e::WindowId window, int button, int notches)
{
    // The pointer goes over the window first, to the middle of the 480 x 360 view, since X
    // delivers wheel clicks to the window under it. The assertion below leaves only this helper,
    // not the calling test.
    std::string command = "xdotool mousemove --window " + std::to_string(window) + " 240 180 click --repeat " +
                          std::to_string(notches) + " --delay 30 " + std::to_string(button);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// An orange JPEG of 64 x 64 pixels in the temporary folder; removed with the object.
class OrangeImage {
public:
    OrangeImage() : path(folder.path("orange.jpg"))
    {
        if (std::system(("/usr/bin/convert -size 64x64 'xc:rgb(255,128,0)' " + path).c_str()) != 0)
            throw std::runtime_error("convert failed");
    }

private:
    const tessera::test::TempFolder folder{"tessera-orange"};

public:
    const std::string path;
};

std::string examplePath(const std::string& name)
{
    return std::string(TESSERA_EXAMPLES_BUILD) + "/" + name + "/" + name;
}

class ExamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (e2e::windowsAreHeadless())
            GTEST_SKIP() << e2e::NEEDS_X;
        display = std::make_unique<e2e::Display>();
    }

    std::unique_ptr<e2e::Display> display;
};

// Without a display no window opens: each windowed example says so and ends with 1 instead of waiting
// for a window that never comes.
TEST_F(ExamplesTest, WithoutADisplayEachWindowedExampleSaysSoAndEnds)
{
    OrangeImage image;
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"hello-window", {}},      {"messages", {}}, {"text", {}},
        {"gl-view", {image.path}}, {"paint", {}},    {"core-view", {}}};
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(name);
        Example example(examplePath(name), arguments, "", {}, true);
        EXPECT_EQ(example.waitForExit(), 1);
        std::string errors = example.errors();
        std::string expected = name + ": the window could not be opened\n";
        ASSERT_GE(errors.size(), expected.size()) << errors;
        EXPECT_EQ(errors.substr(errors.size() - expected.size()), expected) << errors;
    }
}

TEST_F(ExamplesTest, HelloWindowEndsWhenItsWindowCloses)
{
    Example hello("hello-window");
    std::optional<e2e::WindowId> window = display->waitForWindow("Hello, Tessera", 10s);
    ASSERT_TRUE(window);
    EXPECT_EQ(display->size(*window), std::make_pair(400, 300));
    EXPECT_FALSE(hello.waitForExit(300ms)) << "it waits for the user";
    display->sendDeleteWindow(*window);
    EXPECT_EQ(hello.waitForExit(), 0);
}

TEST_F(ExamplesTest, GlViewShowsTheLitTexturedCubeAndFollowsTheWheel)
{
    Example probe("gl-view", {"/nonexistent/crate.jpg"});
    EXPECT_EQ(probe.waitForExit(), 1);
    EXPECT_EQ(probe.errors(), "gl-view: /nonexistent/crate.jpg: The system cannot find the file specified.\n");

    // An orange image: the cube's faces show it, shaded by the light.
    OrangeImage image;
    Example cube("gl-view", {image.path});
    std::optional<e2e::WindowId> window = display->waitForWindow("Tessera gl-view", 10s);
    ASSERT_TRUE(window);
    const int background[3] = {25, 25, 51}; // the clear colour (0.1, 0.1, 0.2)
    e2e::Screenshot shot;
    // The first frames may not have reached the screen yet: wait for the background and a lit face.
    ASSERT_TRUE(waitFor([&] {
        shot = display->capture(*window);
        return shot.width == 480 && near(shot.at(3, 3), background[0], background[1], background[2]) &&
               shot.at(240, 180)[0] > 100;
    }));
    const std::uint8_t* centre = shot.at(240, 180);
    EXPECT_GT(centre[0], 100);
    EXPECT_GT(centre[0], centre[1] + 30) << "orange: red above green";
    EXPECT_GT(centre[1], centre[2] + 20) << "orange: green above blue";
    EXPECT_TRUE(near(shot.at(3, 3), background[0], background[1], background[2]));
    int covered = countOther(shot, background[0], background[1], background[2]);
    EXPECT_GT(covered, 480 * 360 / 10);

    // Ten notches away from the user push the cube back; ten towards bring it back.
    turnWheel(*window, 4, 10);
    ASSERT_TRUE(waitFor([&] {
        return countOther(display->capture(*window), background[0], background[1], background[2]) < covered / 2;
    })) << "covered "
        << covered;
    turnWheel(*window, 5, 10);
    ASSERT_TRUE(waitFor([&] {
        return countOther(display->capture(*window), background[0], background[1], background[2]) > covered * 3 / 4;
    }));

    display->drag(*window, 1, 200, 180, 300, 200);
    display->sendDeleteWindow(*window);
    EXPECT_EQ(cube.waitForExit(), 0);
    EXPECT_EQ(cube.errors(), "");
}

// The core, debug, multisampled sRGB view says what it got and shows its checkerboard: the background
// (0.1, 0.1, 0.2) and the sRGB texture's orange (255, 140, 0) reach the screen sRGB-encoded.
TEST_F(ExamplesTest, CoreViewDrawsItsTexturedSquareInACoreSrgbMultisampledContext)
{
    Example view("core-view");
    std::optional<e2e::WindowId> window = display->waitForWindow("Tessera core-view", 10s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return view.output().find('\n') != std::string::npos; })) << view.errors();
    std::string said = view.output();
    EXPECT_EQ(said.rfind("OpenGL ", 0), 0u) << said;
    EXPECT_NE(said.find(" core, debug, 4 samples, sRGB\n"), std::string::npos) << said;
    const int background[3] = {89, 89, 124};
    e2e::Screenshot shot;
    ASSERT_TRUE(waitFor([&] {
        shot = display->capture(*window);
        return shot.width == 400 && near(shot.at(3, 3), background[0], background[1], background[2], 3) &&
               countOther(shot, background[0], background[1], background[2]) > 400 * 400 / 5;
    })) << "background "
        << int(shot.at(3, 3)[0]) << " " << int(shot.at(3, 3)[1]) << " " << int(shot.at(3, 3)[2]);
    int orange = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x)
            orange += near(shot.at(x, y), 255, 140, 0, 3);
    }
    EXPECT_GT(orange, 400 * 400 / 20) << "the texture's orange as it was stored";
    display->sendDeleteWindow(*window);
    EXPECT_EQ(view.waitForExit(), 0);
    EXPECT_EQ(view.errors(), "") << "no GL error";
}

TEST_F(ExamplesTest, MessagesArriveOnTheWindowThreadInOrder)
{
    Example messages("messages");
    std::optional<e2e::WindowId> window = display->waitForWindow("Tessera messages", 10s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return messages.output().find("progress 100%") != std::string::npos; }));
    std::string expected;
    for (int percent = 10; percent <= 100; percent += 10)
        expected += "progress " + std::to_string(percent) + "% (on the window's thread: yes)\n";
    EXPECT_EQ(messages.output(), expected);
    // The full bar: green from the left edge to the right one, grey above it.
    ASSERT_TRUE(waitFor([&] {
        e2e::Screenshot shot = display->capture(*window);
        return near(shot.at(2, 50), 0, 204, 0) && near(shot.at(397, 50), 0, 204, 0) &&
               near(shot.at(200, 5), 51, 51, 51);
    }));
    display->sendDeleteWindow(*window);
    EXPECT_EQ(messages.waitForExit(), 0);
}

TEST_F(ExamplesTest, ClothComesToRestBelowItsPins)
{
    Example cloth("cloth");
    // This example ends by itself, with no window to close, and gets 60 seconds instead of the
    // default 20.
    ASSERT_EQ(cloth.waitForExit(60s), 0) << cloth.output();
    std::string output = cloth.output();
    EXPECT_NE(output.find("pinned corner (0.000, 0.000, 0.000)"), std::string::npos) << output;
    EXPECT_NE(output.find("springs 760,"), std::string::npos) << output;
    EXPECT_NE(output.find("the cloth hangs at rest\n"), std::string::npos) << output;
    float x = 0, y = 0, z = 0;
    // All three coordinates must be read. The pinned corner is at y = 0, so y below -1 means that
    // the free corner hangs more than one unit lower.
    ASSERT_EQ(std::sscanf(output.c_str() + output.find("free corner"), "free corner (%f, %f, %f)", &x, &y, &z), 3);
    EXPECT_LT(y, -1.0f);
}

// The pixels of the text example's line, yellow (1, 0.9, 0.3) over its background: a glyph's coverage above
// three quarters.
bool lineColour(const std::uint8_t* p)
{
    return p[0] > 200 && p[1] > 180 && p[2] < 120;
}

// How many pixels of the word the installed DejaVu Sans puts above that coverage at 40 pixels: what the line
// must show of it, whichever version of the font is installed.
int inkOfWord(const std::u32string& word)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    int ink = -1;
    if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) == 0) {
        ink = 0;
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        FT_Set_Pixel_Sizes(face, 40, 40);
        for (char32_t code : word) {
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned y = 0; y < bitmap.rows; ++y)
                for (unsigned x = 0; x < bitmap.width; ++x)
                    ink += bitmap.buffer[int(y) * bitmap.pitch + int(x)] * 255 / 256 >= 194;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ink;
}

// The line's words as the screen shows them: runs of columns with line-coloured pixels, apart by more than
// the gaps inside a word; the pixels of each.
std::vector<int> wordsOfLine(const e2e::Screenshot& shot, int bottom)
{
    std::vector<int> words;
    int gap = 1000;
    for (int x = 0; x < shot.width; ++x) {
        int column = 0;
        for (int y = 0; y < bottom; ++y)
            column += lineColour(shot.at(x, y));
        if (column == 0) {
            ++gap;
            continue;
        }
        if (gap >= 8)
            words.push_back(0);
        words.back() += column;
        gap = 0;
    }
    return words;
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string lastLine(const std::string& text)
{
    std::size_t end = text.size();
    if (end > 0 && text[end - 1] == '\n')
        --end;
    std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// The example's line in Latin, Cyrillic and a symbol, each word as the installed font draws it (not the
// replacement glyph); then its field, which has the keys from the start: typing, Backspace, Ctrl+C of the
// whole field read back by xclip, Ctrl+V of the text the framework set and of text xclip set.
TEST_F(ExamplesTest, TextDrawsThreeScriptsAndItsFieldTakesTypingAndTheClipboard)
{
    Example missing("text", {"/nonexistent"});
    EXPECT_EQ(missing.waitForExit(), 1);
    EXPECT_EQ(missing.errors(),
              "text: no readable font file in \"/nonexistent/\" for family \"DejaVu Sans\", style \"regular\"\n");

    Example text("text");
    std::optional<e2e::WindowId> window = display->waitForWindow("Tessera text", 10s);
    ASSERT_TRUE(window);
    EXPECT_EQ(text.output().rfind("font DejaVu Sans Book, atlas ", 0), 0u) << text.output();
    const std::vector<std::u32string> expected = {U"Tessera", U"\u2014", U"\u0416\u0436", U"\u20AC"};
    e2e::Screenshot shot;
    std::vector<int> words;
    ASSERT_TRUE(waitFor([&] {
        shot = display->capture(*window);
        words = wordsOfLine(shot, 90);
        return words.size() == expected.size();
    })) << words.size()
        << " words";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int ink = inkOfWord(expected[i]);
        std::printf("word %zu: %d pixels on the screen, %d in the font\n", i, words[i], ink);
        ASSERT_GT(ink, 20) << "word " << i;
        EXPECT_NEAR(words[i], ink, ink / 20 + 2) << "word " << i << ": its glyphs, not others";
    }
    std::printf("the replacement glyph twice: %d pixels\n", inkOfWord(U"\U0010FFFD\U0010FFFD"));
    EXPECT_GT(inkOfWord(U"\u0416\u0436"), inkOfWord(U"\U0010FFFD\U0010FFFD") * 11 / 10)
        << "the replacement glyph would not pass for the Cyrillic word";
    for (int y = 0; y < shot.height; y += 4)
        EXPECT_TRUE(near(shot.at(470, y), 25, 25, 76)) << y;

    const std::string id = std::to_string(*window);
    auto fieldIs = [&](const std::string& expectedText) {
        return waitFor([&] { return lastLine(text.output()) == "field: " + expectedText; });
    };
    ASSERT_TRUE(run("xdotool windowfocus " + id + " type --delay 40 -- 'a\u00E9\u20AC\u0436'"));
    ASSERT_TRUE(fieldIs("a\u00E9\u20AC\u0436")) << text.output();
    // White text inside the field's box.
    ASSERT_TRUE(waitFor([&] {
        e2e::Screenshot field = display->capture(*window);
        int white = 0;
        for (int y = 104; y < 136; ++y)
            for (int x = 24; x < 120; ++x)
                white += near(field.at(x, y), 255, 255, 255, 40);
        return white > 60;
    }));

    display->key(*window, "BackSpace");
    ASSERT_TRUE(fieldIs("a\u00E9\u20AC")) << text.output();

    ASSERT_TRUE(run("xdotool windowfocus " + id + " key ctrl+c"));
    std::string copied;
    ASSERT_TRUE(waitFor([&] {
        copied.clear();
        FILE* pipe = popen("xclip -o -selection clipboard 2>/dev/null", "r");
        char buffer[256];
        for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            copied.append(buffer, n);
        if (pipe)
            pclose(pipe);
        return copied == "a\u00E9\u20AC";
    })) << copied;

    ASSERT_TRUE(run("xdotool windowfocus " + id + " key ctrl+v"));
    ASSERT_TRUE(fieldIs("a\u00E9\u20AC"
                        "a\u00E9\u20AC"))
        << "the text the framework set\n"
        << text.output();

    ASSERT_TRUE(run("printf '\u0416x' | xclip -i -selection clipboard >/dev/null 2>&1"));
    ASSERT_TRUE(run("xdotool windowfocus " + id + " key ctrl+v"));
    ASSERT_TRUE(fieldIs("a\u00E9\u20AC"
                        "a\u00E9\u20AC"
                        "\u0416x"))
        << "the text xclip set\n"
        << text.output();

    display->sendDeleteWindow(*window);
    EXPECT_EQ(text.waitForExit(), 0);
    EXPECT_EQ(text.errors(), "");
}

// A drag leaves a stroke along its path, c clears the picture, Esc ends the program.
TEST_F(ExamplesTest, PaintDrawsAStrokeAlongADragClearsOnCAndEndsOnEscape)
{
    Example paint("paint");
    std::optional<e2e::WindowId> window = display->waitForWindow("Tessera paint", 10s);
    ASSERT_TRUE(window);
    auto white = [](const std::uint8_t* p) { return near(p, 255, 255, 255); };
    auto ink = [](const std::uint8_t* p) { return p[2] > p[0] + 60 && p[0] < 80; }; // dark blue
    ASSERT_TRUE(waitFor([&] { return white(display->capture(*window).at(200, 150)); }));

    display->drag(*window, 1, 100, 100, 300, 200);
    e2e::Screenshot shot;
    ASSERT_TRUE(waitFor([&] {
        shot = display->capture(*window);
        return ink(shot.at(300, 200));
    })) << "the stroke reaches the end of the drag";
    for (int x = 100; x <= 300; x += 10)
        EXPECT_TRUE(ink(shot.at(x, 100 + (x - 100) / 2))) << "along the drag at x " << x;
    EXPECT_TRUE(white(shot.at(200, 120))) << "beside the stroke";
    EXPECT_TRUE(white(shot.at(100, 300)));

    display->key(*window, "c");
    ASSERT_TRUE(waitFor([&] { return white(display->capture(*window).at(200, 150)); })) << "c clears";
    display->key(*window, "Escape");
    EXPECT_EQ(paint.waitForExit(), 0);
    EXPECT_EQ(paint.errors(), "");
}

// The demo names the file or the font that it could not load on standard error; its standard output
// and exit code stay as they were.
TEST_F(ExamplesTest, DemoNamesWhatItCouldNotLoad)
{
    const std::string noFont =
        "no readable font file in \"./\" for family \"Accidental Presidency\", style \"regular\"";
    struct Case {
        const char* missing;
        std::string error;
        std::string output;
    };
    const Case cases[] = {
        {"data/pellicle.jpg", "data/pellicle.jpg: The system cannot find the file specified.\n",
         "The system cannot find the file specified."},
        {"data/uffizi_cross.dds", "data/uffizi_cross.dds: The system cannot find the file specified.\n",
         "The system cannot find the file specified."},
        {"envshader.vp", "envshader.vp: The system cannot find the file specified.\n",
         "The system cannot find the file specified."},
        {TESSERA_FONT_FILE, "font \"Accidental Presidency\" regular in ./: " + noFont + "\n", noFont},
    };
    for (const Case& c : cases) {
        Example demo(e2e::demoPath(), {}, e2e::runFolder(), {c.missing});
        EXPECT_EQ(demo.waitForExit(), 255) << c.missing;
        EXPECT_EQ(demo.errors(), c.error);
        EXPECT_EQ(demo.output().rfind(c.output, 0), 0u) << demo.output();
    }
}

} // namespace
