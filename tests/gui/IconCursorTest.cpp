/*
 * Checks icons and cursors from end to end: a test sets a shape or a generated picture on a window
 * or view, then reads back through the input driver what the display shows. Both the bitmap and
 * the expected words come from patternPixel, so a swapped channel, a shifted row or a lost alpha
 * shows up as a mismatch at a numbered pixel. Changes to an open window run on its looper thread,
 * while the test thread polls the display, which may follow later.
 */
#include "RecordingWindows.h"

#include <tessera/graphics/Bitmap.h>

#include <cstring>

namespace tessera::gui::test {
namespace {

using Picture = InputDriver::Picture;

// Every colour channel and alpha vary across the picture, transparent and opaque corners included.
std::uint32_t patternPixel(int x, int y, int width, int height)
{
    // Between the two fixed corners alpha wraps at 256: pixel (1, 0) gets 37 and pixel (7, 0) gets
    // 259 % 256 = 3. This gives faint pixels as well as strong ones.
    std::uint32_t alpha = (x == 0 && y == 0) ? 0 : (x == width - 1 && y == height - 1) ? 255 : (x * 37 + y * 11) % 256;
    // Packed as alpha, red, green, blue from the top byte down. Red runs from 0 to 255 across and
    // green from 0 to 255 down, so both sides must be at least 2 or the division is by zero.
    return alpha << 24 | std::uint32_t(x * 255 / (width - 1)) << 16 | std::uint32_t(y * 255 / (height - 1)) << 8 |
           std::uint32_t((x + y) * 7 % 256);
}

// An RGBA8 image of the pattern.
Pointer<graphics::Bitmap> patternImage(int width, int height)
{
    auto image = make<graphics::Bitmap>(graphics::RGBA8, width, height);
    unsigned char* pixels = image->lock();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = patternPixel(x, y, width, height);
            // Rows are taken to follow each other without padding: in a picture 32 wide, pixel (1,
            // 1) starts at byte (32 + 1) * 4 = 132.
            unsigned char* at = pixels + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            // The word has alpha on top, but RGBA8 wants red first and alpha last in memory.
            at[0] = static_cast<unsigned char>(pixel >> 16);
            at[1] = static_cast<unsigned char>(pixel >> 8);
            at[2] = static_cast<unsigned char>(pixel);
            at[3] = static_cast<unsigned char>(pixel >> 24);
        }
    }
    image->unlock();
    return image;
}

// The words a display should give back for patternImage of the same size, row by row from the top,
// so that index i is pixel (i % width, i / width).
std::vector<std::uint32_t> pattern(int width, int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(patternPixel(x, y, width, height));
    return pixels;
}

// The colour of a fully transparent pixel is not kept by every display.
void expectSamePixels(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected)
{
    // Stops just this helper, not the test that called it; it keeps the loop from reading past the
    // shorter list.
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (expected[i] >> 24 == 0)
            EXPECT_EQ(shown[i] >> 24, 0u) << "pixel " << i;
        else
            EXPECT_EQ(shown[i], expected[i]) << "pixel " << i;
    }
}

class IconCursorTest : public ::testing::Test {
protected:
    // These members belong to the base class, so they outlive the window and view pointers that
    // CursorTest adds and the recorder is still there when those are released.
    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
};

TEST_F(IconCursorTest, TheWindowsIconReachesTheDesktopWithItsSizeAndPixels)
{
    auto window = make<RecordingWindow>(recorder);
    auto first = patternImage(32, 24);
    ASSERT_TRUE(window->setIcon(*first)) << "set before the window opens";
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    Picture shown = input.icon(window->getHandle());
    EXPECT_EQ(shown.width, 32);
    EXPECT_EQ(shown.height, 24);
    expectSamePixels(shown.pixels, pattern(32, 24));

    // Replaced while open, on the looper thread; the window answers its own icon.
    auto second = patternImage(16, 16);
    bool replaced = false;
    platform::HICON answered = nullptr;
    // The lambda writes to locals by reference and they are read straight afterwards, so this
    // relies on run returning only once the lambda is done.
    ASSERT_TRUE(window->run([&] {
        replaced = window->setIcon(*second);
        answered = reinterpret_cast<platform::HICON>(
            platform::sendMessage(window->getHandle(), platform::WM_GETICON, platform::ICON_BIG, 0));
    }));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(answered, window->getIcon());
    // The first icon was 32 wide, so a width of 16 tells that the replacement has arrived and its
    // pixels can be read.
    EXPECT_TRUE(waitUntil([&] { return input.icon(window->getHandle()).width == 16; }));
    Picture again = input.icon(window->getHandle());
    EXPECT_EQ(again.height, 16);
    expectSamePixels(again.pixels, pattern(16, 16));
    EXPECT_TRUE(window->close());
}

TEST_F(IconCursorTest, AnImageThatCannotBeAnIconChangesNothing)
{
    auto window = make<RecordingWindow>(recorder);
    auto good = patternImage(8, 8);
    ASSERT_TRUE(window->setIcon(*good));
    platform::HICON kept = window->getIcon();
    // Each image breaks one thing: the first has a good size but a compressed format, the second a
    // good format but too great a width, the third no pixels.
    auto compressed = make<graphics::Bitmap>(graphics::DXT1, 8, 8);
    auto tooWide = make<graphics::Bitmap>(graphics::RGBA8, 257, 4);
    auto empty = make<graphics::Bitmap>(graphics::RGBA8, 0, 0);
    for (graphics::Bitmap* image : {compressed.get(), tooWide.get(), empty.get()}) {
        EXPECT_FALSE(window->setIcon(*image)) << image->getFormat() << " " << image->getWidth();
        // An unchanged handle shows that the refused image neither replaced nor cleared the
        // earlier icon.
        EXPECT_EQ(window->getIcon(), kept);
    }
}

// The view fills the window; the pointer rests in its middle while the cursor is read.
class CursorTest : public IconCursorTest {
protected:
    void SetUp() override
    {
        window = make<RecordingWindow>(recorder);
        view = make<RecordingView>(recorder, Rectangle{0, 0, 600, 500});
        window->addView(view);
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(input.waitViewable(window->getHandle()));
        // The view has a handle on the display only once it is open, so the pointer moves after
        // the wait. Seeing mouseEntered makes sure that the view's cursor is the one being read
        // from here on.
        input.movePointer(view->getHandle(), 300, 250);
        ASSERT_TRUE(recorder.waitFor("mouseEntered"));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion has ended SetUp early.
        if (window)
            window->close();
    }

    // Sets the shape on the looper thread and nudges the pointer, as a user's hand does.
    InputDriver::Cursor shownAfter(const std::function<void()>& change, int expectedStock)
    {
        window->run(change);
        InputDriver::Cursor shown;
        // Polls for up to three seconds and ignores the outcome: on a timeout the last cursor read
        // is returned, and the caller's own comparison reports the difference.
        waitUntil(
            [&] {
                shown = input.cursor(view->getHandle());
                return shown.stock == expectedStock;
            },
            3000ms);
        return shown;
    }

    Pointer<RecordingWindow> window;
    Pointer<RecordingView> view;
};

TEST_F(CursorTest, EachStandardShapeShowsOverTheView)
{
    struct Case {
        CursorShape shape;
        int stock;
    };
    // Neighbouring cases expect different cursors, so one left over from the round before cannot
    // pass. ARROW comes last, which makes it a change back from another shape.
    const Case cases[] = {
        {CursorShape::IBEAM, platform::IDC_IBEAM},
        {CursorShape::CROSSHAIR, platform::IDC_CROSS},
        {CursorShape::HAND, platform::IDC_HAND},
        {CursorShape::WAIT, platform::IDC_WAIT},
        {CursorShape::RESIZE_HORIZONTAL, platform::IDC_SIZEWE},
        {CursorShape::RESIZE_VERTICAL, platform::IDC_SIZENS},
        {CursorShape::RESIZE_DIAGONAL_DOWN, platform::IDC_SIZENWSE},
        {CursorShape::RESIZE_DIAGONAL_UP, platform::IDC_SIZENESW},
        {CursorShape::MOVE, platform::IDC_SIZEALL},
        {CursorShape::NOT_ALLOWED, platform::IDC_NO},
        {CursorShape::ARROW, platform::IDC_ARROW},
    };
    for (const Case& c : cases) {
        InputDriver::Cursor shown = shownAfter([&] { view->setCursor(c.shape); }, c.stock);
        EXPECT_EQ(shown.stock, c.stock) << "shape " << int(c.shape);
        EXPECT_EQ(view->getCursorShape(), c.shape);
    }
}

TEST_F(CursorTest, AHiddenCursorShowsNothingAndComesBack)
{
    InputDriver::Cursor hidden = shownAfter([&] { view->setCursor(CursorShape::HIDDEN); }, -1);
    EXPECT_EQ(hidden.stock, -1);
    // Where the display gives no pixels the loop checks nothing, and the stock value of -1 is the
    // whole test.
    for (std::uint32_t pixel : hidden.picture.pixels)
        EXPECT_EQ(pixel >> 24, 0u) << "a hidden cursor is blank";

    // Moving keeps it hidden: each WM_SETCURSOR shows the view's cursor again.
    input.movePointer(view->getHandle(), 310, 260);
    // The recorder was not cleared after SetUp, whose move into the view gave the first
    // mouseMoved; the second is the move just made.
    ASSERT_TRUE(recorder.waitFor("mouseMoved", 2));
    EXPECT_EQ(input.cursor(view->getHandle()).stock, -1);

    EXPECT_EQ(shownAfter([&] { view->setCursor(CursorShape::CROSSHAIR); }, platform::IDC_CROSS).stock,
              platform::IDC_CROSS);
}

TEST_F(CursorTest, AnImageCursorShowsItsPixelsAndHotSpot)
{
    auto image = patternImage(24, 20);
    bool made = false;
    // A cursor made from an image is expected to report stock 0, as against -1 for a hidden one.
    InputDriver::Cursor shown = shownAfter([&] { made = view->setCursor(*image, 5, 7); }, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(view->getCursorShape(), CursorShape::IMAGE);
    EXPECT_EQ(shown.stock, 0);
    // Skipped only here, so the stock value and the view's shape have been checked on such
    // displays too.
    if (shown.picture.pixels.empty())
        GTEST_SKIP() << "the display does not tell the cursor's pixels";
    EXPECT_EQ(shown.picture.width, 24);
    EXPECT_EQ(shown.picture.height, 20);
    EXPECT_EQ(shown.picture.hotX, 5);
    EXPECT_EQ(shown.picture.hotY, 7);
    // The display keeps premultiplied colours: a faint pixel's colour comes back within rounding.
    std::vector<std::uint32_t> expected = pattern(24, 20);
    ASSERT_EQ(shown.picture.pixels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::uint32_t alpha = expected[i] >> 24;
        EXPECT_EQ(shown.picture.pixels[i] >> 24, alpha) << "pixel " << i;
        // No colour can be recovered at alpha 0, and the tolerance below would divide by zero.
        if (alpha == 0)
            continue;
        for (int shift : {0, 8, 16}) {
            int want = int(expected[i] >> shift & 0xFF);
            int got = int(shown.picture.pixels[i] >> shift & 0xFF);
            // One step of a premultiplied channel is worth 255 / alpha steps of the plain one. At
            // alpha 37 the difference may be 6 + 1 = 7, at alpha 3 it may be 86, and at alpha 255
            // just 2.
            EXPECT_LE(std::abs(want - got), int(255 / alpha) + 1) << "pixel " << i << " channel " << shift;
        }
    }

    // A hot spot outside the image is refused and the image cursor stays.
    bool refused = true;
    // Columns run from 0 to 23, so 24 is the first one outside.
    window->run([&] { refused = !view->setCursor(*image, 24, 0); });
    EXPECT_TRUE(refused);
    EXPECT_EQ(view->getCursorShape(), CursorShape::IMAGE);
}

} // namespace
} // namespace tessera::gui::test
