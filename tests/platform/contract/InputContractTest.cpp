// What every window back end makes of input from outside, through the platform API and the input driver
// only: the same cases run on X11, headless and Win32.
#include "InputFixture.h"

#include "support/Watchdog.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

using InputContractTest = InputFixture;

TEST_F(InputContractTest, HeldKeyRepeatsWithTheRepeatBitAndReleasesOnce)
{
    if (std::string why = input.keyRepeatUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    input.key('A', true);
    // Longer than the server's auto-repeat delay, so that repeats come.
    std::this_thread::sleep_for(1200ms);
    input.key('A', false);
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_KEYUP; }));

    std::vector<Logged> downs = messages(WM_KEYDOWN, WM_KEYDOWN);
    ASSERT_GE(downs.size(), 2u) << "auto-repeat is expected to be on";
    EXPECT_EQ(downs.front().wParam, WPARAM('A'));
    EXPECT_EQ(downs.front().lParam & KF_REPEAT_BIT, 0);
    for (std::size_t i = 1; i < downs.size(); ++i)
        EXPECT_NE(downs[i].lParam & KF_REPEAT_BIT, 0);
    std::vector<Logged> ups = messages(WM_KEYUP, WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u) << "no releases between the repeats";
    EXPECT_EQ(ups[0].window, window) << "keys go to the top-level window";
    EXPECT_NE(ups[0].lParam & KF_UP_BIT, 0);
    std::vector<Logged> characters = messages(WM_CHAR, WM_CHAR);
    ASSERT_FALSE(characters.empty());
    EXPECT_EQ(characters[0].wParam, WPARAM('a'));
}

TEST_F(InputContractTest, KeyStateDuringACharacterIsThatOfItsEvent)
{
    input.key(platform::VK_LSHIFT, true);
    input.key('B', true);
    input.key('B', false);
    input.key(platform::VK_LSHIFT, false);
    input.key('C', true);
    input.key('C', false);
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_CHAR && e.wParam == 'c'; }));
    std::vector<Logged> characters = messages(WM_CHAR, WM_CHAR);
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].wParam, WPARAM('B'));
    std::lock_guard guard(keyStateLock);
    ASSERT_EQ(keyStatesAtCharacters.size(), 2u);
    EXPECT_TRUE(keyStatesAtCharacters[0].shift);
    EXPECT_TRUE(keyStatesAtCharacters[0].leftShift);
    EXPECT_FALSE(keyStatesAtCharacters[0].control);
    EXPECT_FALSE(keyStatesAtCharacters[1].shift) << "read as of the second character, after Shift went up";
}

TEST_F(InputContractTest, ButtonsCarryTheStateAfterThemAndTheModifiers)
{
    input.movePointer(child, 20, 30);
    input.key(platform::VK_LSHIFT, true);
    input.key(platform::VK_LCONTROL, true);
    for (unsigned int button : {1u, 2u, 3u}) {
        input.button(button, true);
        input.button(button, false);
    }
    input.key(platform::VK_LCONTROL, false);
    input.key(platform::VK_LSHIFT, false);
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_RBUTTONUP; }));

    std::vector<Logged> buttons = messages(WM_LBUTTONDOWN, WM_MBUTTONUP);
    struct Expected {
        UINT message;
        WPARAM held;
    };
    const Expected expected[] = {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0},
                                 {WM_MBUTTONDOWN, MK_MBUTTON}, {WM_MBUTTONUP, 0},
                                 {WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}};
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].window, child) << "pointer events reach the child window they happen in";
        EXPECT_EQ(buttons[i].message, expected[i].message);
        EXPECT_EQ(buttons[i].wParam, expected[i].held | MK_SHIFT | MK_CONTROL);
        EXPECT_EQ(GET_X_LPARAM(buttons[i].lParam), 20);
        EXPECT_EQ(GET_Y_LPARAM(buttons[i].lParam), 30);
    }
}

TEST_F(InputContractTest, WheelNotchesGiveSignedDistances)
{
    input.movePointer(child, 20, 30);
    input.wheel(1);
    input.wheel(-1);
    ASSERT_TRUE(inputLog.waitFor(
        [](const Logged& e) { return e.message == WM_MOUSEWHEEL && GET_WHEEL_DELTA_WPARAM(e.wParam) < 0; }));
    // The default procedure may hand a wheel message on to the parent (Win32 does): the notches are
    // counted at the window they reached first.
    std::vector<Logged> wheel = messages(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    ASSERT_FALSE(wheel.empty());
    const HWND reached = wheel.front().window;
    std::erase_if(wheel, [&](const Logged& e) { return e.window != reached; });
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), WHEEL_DELTA);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -WHEEL_DELTA);
    POINT onScreen{20, 30};
    clientToScreen(child, &onScreen);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), onScreen.x) << "screen coordinates";
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), onScreen.y);
}

TEST_F(InputContractTest, TrackedLeaveComesOnceWhenThePointerLeaves)
{
    input.movePointer(child, 10, 10);
    ASSERT_TRUE(inputLog.waitFor([this](const Logged& e) { return e.message == WM_MOUSEMOVE && e.window == child; }));
    EXPECT_EQ(inputLog.count(WM_MOUSELEAVE), 0u);
    input.movePointer(window, 300, 250);
    ASSERT_TRUE(inputLog.waitFor([this](const Logged& e) { return e.message == WM_MOUSELEAVE && e.window == child; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(inputLog.count(WM_MOUSELEAVE, child), 1u);
}

TEST_F(InputContractTest, MotionGivesClientCoordinatesAndHeldButtons)
{
    input.movePointer(child, 10, 10);
    input.button(1, true);
    input.movePointer(child, 40, 45);
    input.button(1, false);
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_LBUTTONUP; }));
    std::vector<Logged> moves = messages(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    const Logged& dragged = moves.back();
    EXPECT_EQ(dragged.window, child);
    EXPECT_EQ(GET_X_LPARAM(dragged.lParam), 40);
    EXPECT_EQ(GET_Y_LPARAM(dragged.lParam), 45);
    EXPECT_EQ(dragged.wParam, MK_LBUTTON);
}

} // namespace
} // namespace tessera::platform::test
