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

// On X11 a held key can arrive as release and press pairs, so a back end has to fold them: the
// window sees one press without the repeat bit, further presses with it, and a single release at
// the end.
TEST_F(InputContractTest, HeldKeyRepeatsWithTheRepeatBitAndReleasesOnce)
{
    if (std::string why = input.keyRepeatUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    input.key('A', true);
    // Longer than the server's auto-repeat delay, so that repeats come.
    std::this_thread::sleep_for(1200ms);
    input.key('A', false);
    // The release is the last key event sent, so once it is logged the presses before it are in
    // the log too.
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
    // WM_KEYDOWN carries the virtual key 'A' whatever the modifiers, while WM_CHAR carries the
    // translated character, lower case here because Shift is up.
    std::vector<Logged> characters = messages(WM_CHAR, WM_CHAR);
    ASSERT_FALSE(characters.empty());
    EXPECT_EQ(characters[0].wParam, WPARAM('a'));
}

// All six key events are sent without waiting, so the window thread may handle the first character
// after Shift has already gone up outside. The key state must follow the message being handled,
// not the keyboard as it is now.
TEST_F(InputContractTest, KeyStateDuringACharacterIsThatOfItsEvent)
{
    input.key(platform::VK_LSHIFT, true);
    input.key('B', true);
    input.key('B', false);
    input.key(platform::VK_LSHIFT, false);
    input.key('C', true);
    input.key('C', false);
    // The character is lower case only if Shift was released before it. inputProcedure stores the
    // key states before it logs the message, so both entries exist once this wait succeeds.
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_CHAR && e.wParam == 'c'; }));
    std::vector<Logged> characters = messages(WM_CHAR, WM_CHAR);
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].wParam, WPARAM('B'));
    // The window thread appends to this vector under the same lock.
    std::lock_guard guard(keyStateLock);
    ASSERT_EQ(keyStatesAtCharacters.size(), 2u);
    EXPECT_TRUE(keyStatesAtCharacters[0].shift);
    EXPECT_TRUE(keyStatesAtCharacters[0].leftShift);
    EXPECT_FALSE(keyStatesAtCharacters[0].control);
    EXPECT_FALSE(keyStatesAtCharacters[1].shift) << "read as of the second character, after Shift went up";
}

// The pointer stays at (20, 30) and both modifiers stay down for the whole sequence, so the six
// messages differ only in the message and the button bit.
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
    // Button 3 is the right one and goes last, so its release ends the sequence.
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_RBUTTONUP; }));

    // The range of message numbers also takes in the double-click messages, so a press reported as
    // one would fail the size check below.
    std::vector<Logged> buttons = messages(WM_LBUTTONDOWN, WM_MBUTTONUP);
    struct Expected {
        UINT message;
        WPARAM held;
    };
    // Rows follow the order of sending, which is left, middle, right. A press includes its own
    // button and a release no longer does: the left press carries MK_LBUTTON with Shift and
    // Control, its release Shift and Control alone.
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
    // The notch down is sent second, so a negative distance means both have arrived.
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
    // Button and move messages give client coordinates, but the wheel gives screen ones, so the
    // point is converted before comparing. Without a frame, (20, 30) in the child at (50, 50)
    // would be (70, 80).
    POINT onScreen{20, 30};
    clientToScreen(child, &onScreen);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), onScreen.x) << "screen coordinates";
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), onScreen.y);
}

// inputProcedure asks for leave tracking on every WM_MOUSEMOVE, and a request is used up by the
// leave it brings. The test therefore waits for a move in the child before taking the pointer out.
TEST_F(InputContractTest, TrackedLeaveComesOnceWhenThePointerLeaves)
{
    input.movePointer(child, 10, 10);
    ASSERT_TRUE(inputLog.waitFor([this](const Logged& e) { return e.message == WM_MOUSEMOVE && e.window == child; }));
    EXPECT_EQ(inputLog.count(WM_MOUSELEAVE), 0u);
    // The child covers 50 to 149 on both axes of the parent's client area, so this point is in the
    // parent only.
    input.movePointer(window, 300, 250);
    ASSERT_TRUE(inputLog.waitFor([this](const Logged& e) { return e.message == WM_MOUSELEAVE && e.window == child; }));
    // Gives a second, unwanted leave time to arrive. The count is limited to the child because the
    // parent now tracks the pointer as well.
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
    // Moves on the way may be logged too, so only the last one is compared. Waiting for the
    // release first ensures the drag's move is already in the log.
    std::vector<Logged> moves = messages(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    const Logged& dragged = moves.back();
    EXPECT_EQ(dragged.window, child);
    EXPECT_EQ(GET_X_LPARAM(dragged.lParam), 40);
    EXPECT_EQ(GET_Y_LPARAM(dragged.lParam), 45);
    EXPECT_EQ(dragged.wParam, MK_LBUTTON);
}

// The window's client area on the screen.
struct ScreenArea {
    int x, y, width, height;
};

// Measured rather than taken from the 400 x 300 the window was created with, since a caption or
// frame can shift and shrink the client area.
ScreenArea clientArea(HWND window)
{
    POINT origin{0, 0};
    clientToScreen(window, &origin);
    RECT client{};
    getClientRect(window, &client);
    return ScreenArea{origin.x, origin.y, client.right - client.left, client.bottom - client.top};
}

// Waits until the pointer is at a place (the display applies a move a little later on some back ends).
bool pointerSettlesAt(InputDriver& input, std::pair<int, int> place)
{
    // Polls for about a second at most, then reads the position once more for the answer.
    for (int i = 0; i < 50 && input.pointerPosition() != place; ++i)
        std::this_thread::sleep_for(20ms);
    return input.pointerPosition() == place;
}

// The sum of the WM_INPUT motion the window heard, once it reaches `expected` (or the wait ends).
std::pair<int, int> motionHeard(MessageLog& log, HWND window, std::pair<int, int> expected)
{
    // Each poll adds up the whole log from zero, so nothing is counted twice, and the caller must
    // clear the log before the motion it measures. It stops at the first match or after about two
    // seconds, and returns the sum it has so that a failed comparison shows it.
    std::pair<int, int> sum{0, 0};
    auto add = [&] {
        sum = {0, 0};
        for (const Logged& e : log.snapshot()) {
            if (e.message == WM_INPUT && e.window == window) {
                sum.first += GET_X_LPARAM(e.lParam);
                sum.second += GET_Y_LPARAM(e.lParam);
            }
        }
        return sum == expected;
    };
    for (int i = 0; i < 100 && !add(); ++i)
        std::this_thread::sleep_for(20ms);
    return sum;
}

// Pointer modes are set and read on the thread that owns the window.
class PointerModeTest : public InputFixture {
protected:
    BOOL setMode(UINT mode)
    {
        BOOL set = thread.call([this, mode] { return setPointerMode(window, mode); });
        // NOTE: Wine lets go of its own X grab a moment after the clip ends.
        if (mode == POINTER_FREE)
            std::this_thread::sleep_for(200ms);
        return set;
    }
    UINT mode()
    {
        return thread.call([this] { return getPointerMode(window); });
    }
};

// Where the display cannot hold the pointer, both modes answer FALSE and leave it free.
TEST_F(PointerModeTest, WithoutAPointerToHoldBothModesAnswerFalse)
{
    // The reverse of the skip in the tests below: a display runs either this case or those.
    if (input.pointerHoldUnavailable().empty())
        GTEST_SKIP() << "this display holds the pointer";
    EXPECT_FALSE(setMode(POINTER_CONFINED));
    EXPECT_FALSE(setMode(POINTER_LOCKED));
    EXPECT_EQ(mode(), POINTER_FREE);
    EXPECT_TRUE(setMode(POINTER_FREE));
}

TEST_F(PointerModeTest, AConfinedPointerStopsAtTheWindowsEdge)
{
    if (std::string why = input.pointerHoldUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    Watchdog watchdog(30s);
    const ScreenArea area = clientArea(window);
    input.movePointer(window, 200, 150);
    ASSERT_TRUE(setMode(POINTER_CONFINED));
    EXPECT_EQ(mode(), POINTER_CONFINED);
    // The last pixel inside, as the far edges are exclusive: an area of 400 x 300 at (0, 0) gives
    // (399, 299).
    const std::pair<int, int> corner{area.x + area.width - 1, area.y + area.height - 1};
    // A program's warp and the device's motion alike.
    input.warpPointer(area.x + area.width + 300, area.y + area.height + 200);
    EXPECT_TRUE(pointerSettlesAt(input, corner))
        << "a warp outside: the pointer is at " << input.pointerPosition().first << ", "
        << input.pointerPosition().second;
    // Back inside first, so that the next move crosses the right edge only: x stops at the
    // corner's while y keeps its 100.
    input.movePointer(window, 200, 150);
    input.movePointer(area.x + area.width + 50, area.y + 100);
    EXPECT_TRUE(pointerSettlesAt(input, {corner.first, area.y + 100}))
        << "a move outside: the pointer is at " << input.pointerPosition().first;

    ASSERT_TRUE(setMode(POINTER_FREE));
    // The same warp as before now arrives, which shows that the mode was what stopped it.
    input.warpPointer(area.x + area.width + 300, area.y + area.height + 200);
    EXPECT_TRUE(pointerSettlesAt(input, {area.x + area.width + 300, area.y + area.height + 200}))
        << "free again: the pointer is at " << input.pointerPosition().first << ", " << input.pointerPosition().second;
}

TEST_F(PointerModeTest, ALockedPointerStaysAndItsMotionComesAsInput)
{
    if (std::string why = input.pointerHoldUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    Watchdog watchdog(30s);
    input.movePointer(window, 200, 150);
    ASSERT_TRUE(setMode(POINTER_LOCKED));
    // Read after locking, so it is the place the lock really holds.
    const std::pair<int, int> place = input.pointerPosition();
    inputLog.clear();
    input.movePointerBy(30, -20);
    input.movePointerBy(-5, 7);
    // The two moves add up: 30 - 5 = 25 and -20 + 7 = -13.
    EXPECT_EQ(motionHeard(inputLog, window, {25, -13}), std::make_pair(25, -13));
    EXPECT_EQ(input.pointerPosition(), place) << "the pointer stays put";
    // Far past the screen's edge: the motion still comes whole.
    inputLog.clear();
    for (int i = 0; i < 10; ++i)
        input.movePointerBy(400, 0);
    EXPECT_EQ(motionHeard(inputLog, window, {4000, 0}), std::make_pair(4000, 0));
    EXPECT_EQ(input.pointerPosition(), place);
    // Moves to places, as a drag driven from outside makes them, count by how far each goes.
    if (input.lockedPlacesUnavailable().empty()) {
        inputLog.clear();
        input.movePointer(window, 210, 155);
        input.movePointer(window, 220, 150);
        // Each move counts from the place named before it, not from where the pointer is held:
        // (10, 5) and then (10, -5) make (20, 0). Counting from the held place would give (30, 5).
        EXPECT_EQ(motionHeard(inputLog, window, {20, 0}), std::make_pair(20, 0));
        EXPECT_EQ(input.pointerPosition(), place);
    }

    ASSERT_TRUE(setMode(POINTER_FREE));
    inputLog.clear();
    input.movePointerBy(10, 0);
    EXPECT_TRUE(pointerSettlesAt(input, {place.first + 10, place.second})) << "free again, it moves";
    // Leaves time for a late WM_INPUT, which must not come once the pointer is free.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(inputLog.count(WM_INPUT), 0u);
}

TEST_F(PointerModeTest, ALockEndsWithTheFocusAndComesBackWithIt)
{
    if (std::string why = input.pointerHoldUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    Watchdog watchdog(30s);
    input.movePointer(window, 200, 150);
    ASSERT_TRUE(setMode(POINTER_LOCKED));
    const std::pair<int, int> place = input.pointerPosition();
    // The activation of the fixture's own focusing may still be on its way.
    std::this_thread::sleep_for(200ms);
    inputLog.clear();
    input.releaseFocus();
    // A low word of zero means deactivated. The move waits for it, as motion sent earlier could
    // still meet the lock.
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_ACTIVATE && LOWORD(e.wParam) == 0; }));
    input.movePointerBy(10, 5);
    EXPECT_TRUE(pointerSettlesAt(input, {place.first + 10, place.second + 5})) << "the focus went, the pointer moves";
    EXPECT_EQ(mode(), POINTER_LOCKED) << "the mode stays";

    // Cleared before focusing, so that only the new activation can end the wait.
    inputLog.clear();
    ASSERT_TRUE(input.focus(window));
    ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_ACTIVATE && LOWORD(e.wParam) != 0; }));
    // The pointer moved while the focus was away, so the renewed lock holds a new place and the
    // old one no longer serves for comparison.
    const std::pair<int, int> again = input.pointerPosition();
    inputLog.clear();
    input.movePointerBy(-8, 3);
    EXPECT_EQ(motionHeard(inputLog, window, {-8, 3}), std::make_pair(-8, 3));
    EXPECT_EQ(input.pointerPosition(), again) << "locked again with the focus";
    EXPECT_TRUE(setMode(POINTER_FREE));
}

} // namespace
} // namespace tessera::platform::test
