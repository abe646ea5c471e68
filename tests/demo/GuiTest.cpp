/*
 * Tests a camera control with mouse input injected into a real window and with direct calls to
 * mouseMoved. SetUp builds the Gui while the current directory is a temporary folder, which
 * decides the font it finds, and keeps a failure as text in error; tests that use the camera first
 * check that this text is empty. Test code calls the Gui's methods through thread.call and polls
 * for the effect of injected input, which arrives later. The preload tests drop that Gui, build
 * another and compare the outcomes.
 */
#include "support/GlWindowFixture.h"
#include "support/TempFolder.h"
#include "support/Watchdog.h"

#include "Gui.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/NoMatchException.h>
#include <tessera/gui/Input.h>

#include <platform/Directory.h>

#include <filesystem>
#include <functional>
#include <string>

namespace tessera::demo::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::platform;
using namespace tessera::test;
using tessera::gui::MOUSE_LEFT;
using tessera::gui::MOUSE_LEFT_UP;
using tessera::gui::MOUSE_MIDDLE_UP;
using tessera::gui::MOUSE_RIGHT_UP;

// A button word gives a state for each of the three buttons, so the two that are not held carry
// their up bits.
constexpr std::uint32_t LEFT_HELD = MOUSE_LEFT | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP;
constexpr std::uint32_t NO_BUTTON = MOUSE_LEFT_UP | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP;

// The camera control on a real view window, built with a current directory that holds one font.
class GuiTest : public GlWindowFixture {
protected:
    void SetUp() override
    {
        GlWindowFixture::SetUp();
        if (withFont)
            folder.copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf");
        std::filesystem::path previous = std::filesystem::current_path();
        // The current directory belongs to the whole process, so the code run by thread.call sees
        // it too. It is put back only after the call has returned its result.
        std::filesystem::current_path(folder.folder());
        error = thread.call([this] {
            try {
                // If the constructor throws, the assignment never happens and gui stays null; the
                // exception becomes the returned text and does not leave the call.
                gui = new Gui(renderContext);
                gui->enableInput();
                return std::string();
            } catch (const Exception& exception) {
                return std::string(exception.getClassName().getText()) + ": " + exception.toString().getText();
            }
        });
        std::filesystem::current_path(previous);
        // Messages logged during construction are dropped, so a test's WM_PAINT count starts at
        // zero.
        viewLog.clear();
    }

    void TearDown() override { GlWindowFixture::TearDown(); }

    // Another Gui in the folder, its font built ahead by preloadFont or by the constructor itself: what it
    // was built with (the font's family and size, or the failure) and what went to standard error. The Gui
    // is given back at once.
    struct Outcome {
        std::string built;
        std::string errorOutput;
        // Compares both texts, so one assertion covers the font or failure and the error output.
        bool operator==(const Outcome&) const = default;
    };
    Outcome buildAnother(bool preload)
    {
        // One root on the view at a time.
        thread.call([this] {
            releaseRoot();
            return 0;
        });
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.folder());
        // The capture must surround the call, because the constructor and preloadFont may report
        // on standard error while they run there.
        testing::internal::CaptureStderr();
        std::string built = thread.call([preload, this] {
            try {
                if (preload)
                    Gui::preloadFont();
                Gui* another = new Gui(renderContext);
                const freetype::Descriptor& font = another->getFont()->getDescriptor();
                // The text is put together before the release, since font is only a reference to a
                // descriptor reached through the Gui.
                std::string what = std::string(font.family.getText()) + " " + std::to_string(font.width) + " x " +
                                   std::to_string(font.height);
                another->release();
                return what;
            } catch (const Exception& exception) {
                return std::string(exception.getClassName().getText()) + ": " + exception.toString().getText();
            }
        });
        std::string errorOutput = testing::internal::GetCapturedStderr();
        std::filesystem::current_path(previous);
        return {built, errorOutput};
    }

    void releaseRoot() override
    {
        if (gui)
            gui->release();
        // Clearing the pointer makes a second call harmless, as when buildAnother has already
        // released the root.
        gui = nullptr;
    }

    Matrix4<float> matrix()
    {
        return thread.call([this] { return gui->getViewMatrix(); });
    }
    float angleA()
    {
        return thread.call([this] { return gui->getAngleA(); });
    }
    float angleB()
    {
        return thread.call([this] { return gui->getAngleB(); });
    }
    bool move(float x, float y, std::uint32_t word)
    {
        return thread.call([&] { return gui->mouseMoved({x, y}, word); });
    }
    // Drags with a button from one view point to another and waits until the camera field has changed.
    void drag(unsigned int button, int fromX, int fromY, int toX, int toY, const std::function<bool()>& changed)
    {
        moveTo(fromX, fromY);
        // Gives the first move time to arrive before the button goes down, so that the drag is
        // measured from the starting point.
        std::this_thread::sleep_for(100ms);
        input.button(button, true);
        moveTo(toX, toY);
        // The button stays down until the effect shows. The condition must be false before the
        // drag, or the wait ends at once.
        EXPECT_TRUE(waitUntil(changed));
        input.button(button, false);
    }

    // Read by SetUp, so a derived fixture has to change it before calling GuiTest::SetUp.
    bool withFont = true;
    tessera::test::TempFolder folder{"tessera-gui"};
    std::string error;
    Gui* gui = nullptr;
};

// The same fixture with an empty folder: the constructor finds no font, so error holds the
// exception and gui is null.
class GuiWithoutFontTest : public GuiTest {
protected:
    void SetUp() override
    {
        withFont = false;
        GuiTest::SetUp();
    }
};

TEST_F(GuiTest, AtRestTheViewMatrixIsTheIdentityMovedBack400)
{
    ASSERT_EQ(error, "");
    EXPECT_EQ(matrix(), Matrix4<float>::translation(0.0f, 0.0f, -400.0f));
    EXPECT_EQ(thread.call([this] { return gui->getClassName(); }), "Object:Handler:Messenger:Root:Gui");
    // The only font of the folder answers the request for "Accidental Presidency".
    EXPECT_EQ(thread.call([this] { return gui->getFont()->getDescriptor().family; }), "DejaVu Sans");
    EXPECT_EQ(thread.call([this] { return gui->getFont()->getDescriptor().width; }), 24.0f);
}

TEST_F(GuiTest, LeftDragLeftTurnsBNegativeAndDragDownRaisesA)
{
    ASSERT_EQ(error, "");
    // 20 pixels to the left at 0.36 degrees a pixel give -7.2.
    drag(1, 100, 75, 80, 75, [&] { return angleB() != 0.0f; });
    EXPECT_FLOAT_EQ(angleB(), -7.2f);
    EXPECT_EQ(angleA(), 0.0f);
    drag(1, 80, 75, 80, 95, [&] { return angleA() != 0.0f; });
    EXPECT_FLOAT_EQ(angleA(), 7.2f);
    EXPECT_FLOAT_EQ(angleB(), -7.2f);
    Matrix4<float> expected = Gui::buildViewMatrix(7.2f, -7.2f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matrix().m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(GuiTest, MiddleDragPansAndRightDragZooms)
{
    ASSERT_EQ(error, "");
    // Panning moves 0.1 a pixel with y pointing up: 10 pixels right give 1.0 and 5 pixels up give
    // 0.5.
    drag(2, 100, 75, 110, 70, [&] { return matrix()(0, 3) != 0.0f; });
    EXPECT_FLOAT_EQ(matrix()(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(matrix()(1, 3), 0.5f);
    EXPECT_EQ(angleA() + angleB(), 0.0f);
    // Both directions count: 10 pixels left and 10 down take 1 unit each at 0.1 a pixel, so -400
    // becomes -402.
    drag(3, 100, 75, 90, 85, [&] { return matrix()(2, 3) != -400.0f; });
    EXPECT_FLOAT_EQ(matrix()(2, 3), -402.0f);
    EXPECT_FLOAT_EQ(matrix()(0, 3), 1.0f) << "zooming leaves the pan";
}

TEST_F(GuiTest, AWheelNotchZoomsAsARightDragOf100PixelsAndResetGoesBackToTheStart)
{
    ASSERT_EQ(error, "");
    auto zoom = [&] { return thread.call([this] { return gui->getZoom(); }); };
    moveTo(100, 75);
    std::this_thread::sleep_for(100ms);
    input.wheel(1); // a notch away from the user
    ASSERT_TRUE(waitUntil([&] { return zoom() != 0.0f; }));
    // Zoom is added to the resting distance: -400 + 10 = -390.
    EXPECT_FLOAT_EQ(zoom(), 10.0f);
    EXPECT_FLOAT_EQ(matrix()(2, 3), -390.0f) << "nearer";
    input.wheel(-1);
    ASSERT_TRUE(waitUntil([&] { return zoom() != 10.0f; }));
    EXPECT_FLOAT_EQ(zoom(), 0.0f);

    // Turns and pans the camera first, so that the reset has angles and an offset to clear.
    drag(1, 100, 75, 80, 95, [&] { return angleA() != 0.0f; });
    drag(2, 80, 95, 90, 85, [&] { return matrix()(0, 3) != 0.0f; });
    thread.call([this] {
        gui->resetCamera();
        return true;
    });
    EXPECT_EQ(matrix(), Matrix4<float>::translation(0.0f, 0.0f, -400.0f));
    EXPECT_EQ(angleA() + angleB() + zoom(), 0.0f);
}

TEST_F(GuiTest, TheFirstDragMeasuresFromTheOrigin)
{
    ASSERT_EQ(error, "");
    // No earlier position is known, so the step is the full (30, 40): y gives A 14.4 degrees and x
    // gives B 10.8.
    EXPECT_TRUE(move(30.0f, 40.0f, LEFT_HELD));
    EXPECT_FLOAT_EQ(angleA(), 40.0f * 0.36f);
    EXPECT_FLOAT_EQ(angleB(), 30.0f * 0.36f);
}

TEST_F(GuiTest, AnglesAreBroughtBackOneTurnPerStep)
{
    ASSERT_EQ(error, "");
    // Positions are absolute and the step is their difference. 1000 pixels at 0.36 give 360, which
    // is not above one turn and so is kept.
    move(0.0f, 1000.0f, LEFT_HELD);
    EXPECT_FLOAT_EQ(angleA(), 360.0f) << "exactly one turn stays";
    move(0.0f, 1000.0f + 5.0f / 0.36f, LEFT_HELD);
    EXPECT_NEAR(angleA(), 5.0f, 1e-3f) << "365 becomes 5";
    // 2000 pixels add 720 degrees: 5 + 720 = 725, and a step takes off a single turn, leaving 365.
    move(0.0f, 1000.0f + 5.0f / 0.36f + 2000.0f, LEFT_HELD);
    EXPECT_NEAR(angleA(), 365.0f, 1e-2f) << "725 becomes 365";
    // The position repeats, so nothing is added, yet the step still takes off the turn left over:
    // 365 becomes 5.
    move(0.0f, 1000.0f + 5.0f / 0.36f + 2000.0f, LEFT_HELD);
    EXPECT_NEAR(angleA(), 5.0f, 1e-2f) << "and a later step brings it back again";
}

TEST_F(GuiTest, MovingWithoutAButtonRequestsNoFrameAndChangesNothing)
{
    ASSERT_EQ(error, "");
    moveTo(20, 20);
    moveTo(60, 50);
    moveTo(150, 120);
    // Waits until the Gui has noticed the pointer; otherwise the check for no paint could pass
    // before the moves arrived.
    ASSERT_TRUE(waitUntil([&] { return thread.call([&] { return gui->isMouseInside(); }); }));
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(viewLog.count(WM_PAINT), 0u);
    EXPECT_EQ(matrix(), Matrix4<float>::translation(0.0f, 0.0f, -400.0f));
    EXPECT_TRUE(move(10.0f, 10.0f, NO_BUTTON));

    // The same log must show a paint once a button is held, which proves that the zero count above
    // means something.
    drag(1, 150, 120, 140, 120, [&] { return angleB() != 0.0f; });
    EXPECT_TRUE(viewLog.waitFor(WM_PAINT)) << "a drag asks for a frame at once";
}

// The font built ahead, on a thread of its own while GL is set up, is the one the constructor builds; a
// failure is the same exception with the same report.
TEST_F(GuiTest, APreloadedFontIsTheFontTheConstructorBuilds)
{
    // The constructor's own font is the reference; the preloaded run must match it in font and in
    // error output. std::to_string writes six decimals, hence 24.000000.
    Outcome own = buildAnother(false);
    EXPECT_EQ(own.built, "DejaVu Sans 24.000000 x 24.000000");
    EXPECT_EQ(buildAnother(true), own);
}

TEST_F(GuiWithoutFontTest, APreloadedFontFailsAsTheConstructorDoes)
{
    Outcome own = buildAnother(false);
    EXPECT_NE(own.built.find("NoMatchException"), std::string::npos) << own.built;
    EXPECT_NE(own.errorOutput.find("font \"Accidental Presidency\" regular in"), std::string::npos) << own.errorOutput;
    EXPECT_EQ(buildAnother(true), own);
}

TEST_F(GuiWithoutFontTest, NoFontFileMeansNoMatchAndTheWindowIsGivenBack)
{
    EXPECT_EQ(error, std::string("Object:Exception:FreetypeException:NoMatchException: no readable font file in \".") +
                         platform::pathSeparator() + "\" for family \"Accidental Presidency\", style \"regular\"");
    EXPECT_EQ(gui, nullptr);
    // The child window has the fixture's own window procedure again, so the failed constructor
    // left no hook behind.
    EXPECT_EQ(thread.call([this] { return getWindowLongPtr(child, GWLP_WNDPROC); }),
              reinterpret_cast<LONG_PTR>(&viewProcedure));
}

} // namespace
} // namespace tessera::demo::test
