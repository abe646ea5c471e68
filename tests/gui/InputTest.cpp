/*
 * Drives a real window with simulated mouse and keyboard input and checks which calls reach the
 * window and its view, in what order and with what values. The driver sends input from the test
 * thread, the window's thread handles it and the recording classes log it, so a test has to wait
 * for an event before it reads the log. Absence is checked after a short sleep or after a later
 * event that would have come behind the unwanted one. The last parts repeat typing under two
 * locales and check a focus view that is chosen before the window opens.
 */
#include "RecordingWindows.h"

#include <tessera/gui/Input.h>

#include <clocale>
#include <string>

namespace tessera::gui::test {
namespace {

// A 600 x 500 window holding a 200 x 150 view at (100, 100); input comes from the input driver, as from a
// real mouse and keyboard. Points are in the window's client area.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(input.connected());
        // Parks the pointer at a point of the screen before the window opens, so that a test's own
        // first move is what enters the view.
        input.movePointer(1000, 750);
        view = make<RecordingView>(recorder, Rectangle{100, 100, 200, 150});
        // Added before opening, so that the wait for the view's handle below has something to wait
        // for.
        window->addView(view);
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(recorder.waitFor("created"));
        ASSERT_TRUE(input.waitViewable(view->getHandle()));
        ASSERT_TRUE(input.focus(window->getHandle()));
        ASSERT_TRUE(recorder.waitFor("activated"));
        // Drops the events of opening and activation; a later wait for "activated" then needs a
        // fresh one.
        recorder.clear();
    }

    // Takes window coordinates, while the view reports its own, which are 100 less each way: (150,
    // 160) arrives as (50, 60).
    void moveTo(int x, int y) { input.movePointer(window->getHandle(), x, y); }

    std::vector<std::string> pointerNames() const
    {
        std::vector<std::string> found;
        for (const std::string& name : recorder.names()) {
            if (name == "mouseEntered" || name == "mouseMoved" || name == "mouseLeft")
                found.push_back(name);
        }
        return found;
    }

    Watchdog watchdog{120s};
    // Declared before the window and view, so it is destroyed after both pointers have let go.
    Recorder recorder;
    InputDriver input;
    // Made together with the fixture, before any SetUp runs, but opened only in SetUp.
    Pointer<RecordingWindow> window = make<RecordingWindow>(recorder);
    Pointer<RecordingView> view;
};

TEST_F(InputTest, HeldKeyGivesOneKeyDownAndOneKeyUp)
{
    input.key('X', true);
    // Well past the keyboard's repeat delay: the repeats carry the repeat bit and are dropped.
    std::this_thread::sleep_for(1200ms);
    input.key('X', false);
    ASSERT_TRUE(recorder.waitFor("keyUp"));
    // Leaves time for a surplus keyUp or a late keyDown to arrive before the counts are taken.
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(recorder.count("keyDown"), 1u);
    ASSERT_EQ(recorder.count("keyUp"), 1u);
    EXPECT_EQ(recorder.named("keyDown")[0].key, 'X');
    EXPECT_EQ(recorder.named("keyUp")[0].key, 'X');
    EXPECT_GT(recorder.count("keyTyped"), 1u) << "each repeat still types the character";
    EXPECT_EQ(recorder.named("keyDown")[0].thread, window->getThread());
}

TEST_F(InputTest, TypedCharactersCarryTheModifiersHeld)
{
    // Types the same key three times: with left Shift, with right Control and with nothing held.
    // Each modifier is released before the next one goes down, so each typed event should carry
    // one modifier at most.
    input.key(platform::VK_LSHIFT, true);
    input.key('Q', true);
    input.key('Q', false);
    input.key(platform::VK_LSHIFT, false);
    input.key(platform::VK_RCONTROL, true);
    input.key('Q', true);
    input.key('Q', false);
    input.key(platform::VK_RCONTROL, false);
    input.key('Q', true);
    input.key('Q', false);
    ASSERT_TRUE(recorder.waitFor("keyTyped", 3));
    std::vector<Event> typed = recorder.named("keyTyped");
    EXPECT_EQ(typed[0].key, 'Q');
    EXPECT_EQ(typed[0].word, MODIFIER_LEFT_SHIFT);
    // Control keeps the low five bits of the letter: 'Q' is 0x51, and 0x51 & 0x1F is 0x11.
    EXPECT_EQ(typed[1].key, 0x11) << "Control-Q";
    EXPECT_EQ(typed[1].word, MODIFIER_RIGHT_CONTROL);
    EXPECT_EQ(typed[2].key, 'q');
    EXPECT_EQ(typed[2].word, 0u);
}

TEST_F(InputTest, KeysGoToTheFocusViewWhenThereIsOne)
{
    ASSERT_TRUE(window->run([this] { window->setFocusView(view); }));
    input.key('Z', true);
    input.key('Z', false);
    ASSERT_TRUE(recorder.waitFor("viewKeyDown"));
    EXPECT_EQ(recorder.named("viewKeyDown")[0].key, 'Z');
    // Checks that the key went to the view instead of the window, not to both.
    EXPECT_EQ(recorder.count("keyDown"), 0u);
}

// A key event tells where the key is (its scan code, extended keys marked) and the layout's name for it.
TEST_F(InputTest, KeysCarryTheirScanCodesAndNames)
{
    struct Case {
        int key;
        std::uint32_t scanCode;
        const char* name;
    };
    // An extended key has 0x100 added to its scan code: right Control is 0x1D + 0x100 = 0x11D and
    // Up is 0x48 + 0x100 = 0x148. Left Shift is not extended and stays 0x2A.
    const Case cases[] = {
        {'Q', 0x10, "Q"},
        {'A', 0x1E, "A"},
        {'1', 0x02, "1"},
        {platform::VK_RETURN, 0x1C, "Enter"},
        {platform::VK_LSHIFT, 0x2A, "Shift"},
        {platform::VK_RCONTROL, 0x11D, "Right Ctrl"},
        {platform::VK_UP, 0x148, "Up"},
        {platform::VK_LEFT, 0x14B, "Left"},
    };
    ASSERT_TRUE(window->run([this] { window->setFocusView(view); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the first viewKeyDown in the log belong to this round. A late key-up from the
        // round before does no harm, as only downs are read.
        recorder.clear();
        input.key(c.key, true);
        input.key(c.key, false);
        ASSERT_TRUE(recorder.waitFor("viewKeyDown"));
        Event down = recorder.named("viewKeyDown")[0];
        EXPECT_EQ(down.word, c.scanCode);
        EXPECT_EQ(down.text, c.name);
        // The scan code is there only while a key call runs; this thread is not in one.
        EXPECT_EQ(keyScanCode(), 0u) << "outside a key call";
    }
}

TEST_F(InputTest, FirstMotionEntersThenMovesAndLeavingReportsOnce)
{
    // This one motion gives two events, mouseEntered and then mouseMoved. Each move waits for its
    // event before the next is sent, because window systems may merge motion that is still queued.
    moveTo(150, 160);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    moveTo(160, 170);
    ASSERT_TRUE(recorder.waitFor("mouseMoved", 2));
    moveTo(450, 400);
    ASSERT_TRUE(recorder.waitFor("mouseLeft"));
    moveTo(120, 120);
    // Two moves came before the pointer left, so the third belongs to the return, and by then the
    // second mouseEntered has been logged as well.
    ASSERT_TRUE(recorder.waitFor("mouseMoved", 3));
    EXPECT_EQ(pointerNames(), (std::vector<std::string>{"mouseEntered", "mouseMoved", "mouseMoved", "mouseLeft",
                                                        "mouseEntered", "mouseMoved"}));
    Event entered = recorder.named("mouseEntered")[0];
    EXPECT_EQ(entered.x, 50.0f) << "view coordinates";
    EXPECT_EQ(entered.y, 60.0f);
    // With no button held the word is not zero: it carries an "up" flag for each of the three
    // buttons.
    EXPECT_EQ(entered.word, MOUSE_LEFT_UP | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP);
}

TEST_F(InputTest, ButtonsGiveTheirCodesAndDragsTheirMouseWords)
{
    struct Case {
        unsigned int button;
        std::uint32_t pressed;
        std::uint32_t released;
        std::uint32_t heldWord;
    };
    // A release code is the press code shifted left by four bits, as in 0x1000 and 0x10000. The
    // last column is the word expected while that one button is held; Shift and Control are added
    // in the check.
    const Case cases[] = {
        {1, 0x1000, 0x10000, MOUSE_LEFT | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP},
        {2, 0x2000, 0x20000, MOUSE_LEFT_UP | MOUSE_MIDDLE | MOUSE_RIGHT_UP},
        {3, 0x4000, 0x40000, MOUSE_LEFT_UP | MOUSE_MIDDLE_UP | MOUSE_RIGHT},
    };
    moveTo(150, 150);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    input.key(platform::VK_LSHIFT, true);
    input.key(platform::VK_LCONTROL, true);
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        moveTo(150, 150);
        // The move just sent may still be on its way and be logged after this, which is why the
        // drag is read from the last move and not from the first.
        recorder.clear();
        input.button(c.button, true);
        moveTo(160 + step, 155);
        input.button(c.button, false);
        ++step;
        ASSERT_TRUE(recorder.waitFor("mouseButton", 2));
        std::vector<Event> buttons = recorder.named("mouseButton");
        EXPECT_EQ(buttons[0].word, c.pressed);
        EXPECT_EQ(buttons[1].word, c.released);
        // The press happened at (150, 150) in the window, which is (50, 50) in the view.
        EXPECT_EQ(buttons[0].x, 50.0f);
        EXPECT_EQ(buttons[0].y, 50.0f);
        std::vector<Event> moves = recorder.named("mouseMoved");
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back().word, c.heldWord | MOUSE_SHIFT | MOUSE_CONTROL);
    }
    input.key(platform::VK_LCONTROL, false);
    input.key(platform::VK_LSHIFT, false);
}

TEST_F(InputTest, ADragStartedInTheViewKeepsReachingItOutsideTheWindow)
{
    // A point beside the window on the screen, right of it where there is room, else left of it.
    InputDriver::Geometry frame = input.geometry(window->getHandle());
    // With the frame at x = 100 and 600 wide, 740 is below 1024 and the point is 630, to the
    // right. At x = 400 the sum is 1040, so -30 on the left is used.
    int outsideX = frame.x + frame.width + 40 < 1024 ? frame.width + 30 : -30;
    moveTo(150, 150);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    input.button(1, true);
    // The press has to be logged before the list is cleared, or it would pass for the release
    // awaited below.
    ASSERT_TRUE(recorder.waitFor("mouseButton"));
    recorder.clear();
    moveTo(outsideX, 200);
    moveTo(outsideX, 210);
    input.button(1, false);
    ASSERT_TRUE(recorder.waitFor("mouseButton"));
    std::vector<Event> moves = recorder.named("mouseMoved");
    ASSERT_FALSE(moves.empty()) << "no motion outside the window reached the view";
    // In the view's coordinates: the window's point less the view's origin (100, 100).
    EXPECT_EQ(moves.back().x, float(outsideX - 100));
    EXPECT_EQ(moves.back().y, 110.0f);
    // The release is the first button event since the clear, and it reaches the view although the
    // pointer is outside the window.
    EXPECT_EQ(recorder.named("mouseButton").front().word, MOUSE_LEFT_UP);
    EXPECT_EQ(platform::getCapture(), nullptr) << "the test thread never had the capture";

    // Once the button is up the view hears nothing of the pointer outside.
    recorder.clear();
    // The second move, back inside, serves as a marker: once it is logged, motion reported from
    // outside would be in the log before it, with y = 150 instead of 60.
    moveTo(outsideX, 250);
    moveTo(150, 160);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    for (const Event& move : recorder.named("mouseMoved"))
        EXPECT_EQ(move.y, 60.0f) << "motion outside after the release";
}

// A view that locks the pointer while a button is held hears the whole drag as distances: the mouse's own
// motion, and the pointer's moves queued before the lock took hold; the pointer stays where it was pressed.
TEST_F(InputTest, ALockedDragReachesMouseMovedByWhileThePointerStays)
{
    // A non-empty answer is the reason why this display cannot hold the pointer, and it becomes
    // the skip message.
    if (std::string why = input.pointerHoldUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    // Set before the button goes down, because the view takes the lock while it handles the press.
    view->lockOnPress = true;
    moveTo(150, 150);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    recorder.clear();
    input.button(1, true);
    ASSERT_TRUE(recorder.waitFor("locked"));
    // The view logs the outcome of its lock attempt in the width field, with 1 for success.
    ASSERT_EQ(recorder.named("locked").front().width, 1.0f) << "the lock did not hold";
    // Read once the lock holds and before any motion, as the place the pointer must still have
    // after the drag.
    const std::pair<int, int> pressedAt = input.pointerPosition();
    for (int i = 0; i < 30; ++i)
        input.movePointerBy(20, -10);
    // Adds up distances instead of counting events, since the 30 motions may arrive merged or
    // split. The total is the same either way: 30 * 20 = 600 across and 30 * -10 = -300 down.
    auto sum = [this] {
        Point total{0, 0};
        for (const Event& e : recorder.named("mouseMovedBy"))
            total = Point{total.x + e.x, total.y + e.y};
        return total;
    };
    // Waits for at most 100 * 20 ms, or two seconds, and stops as soon as the distance is
    // complete. Going beyond 600 also ends the loop, but fails the exact comparison below.
    for (int i = 0; i < 100 && sum().x < 600.0f; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(sum().x, 600.0f);
    EXPECT_EQ(sum().y, -300.0f);
    EXPECT_EQ(input.pointerPosition(), pressedAt);
    EXPECT_TRUE(recorder.named("mouseMoved").empty()) << "a locked view hears no places";
    for (const Event& e : recorder.named("mouseMovedBy"))
        EXPECT_EQ(e.word & MOUSE_LEFT, MOUSE_LEFT);
    input.button(1, false);
    // Matches the release by its word. The press is still in the list, so a wait for the name
    // alone would return at once.
    ASSERT_TRUE(recorder.waitFor([](const Event& e) { return e.name == "mouseButton" && e.word == MOUSE_LEFT_UP; }));

    // Free again, the view hears places.
    recorder.clear();
    moveTo(160, 170);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    EXPECT_EQ(recorder.named("mouseMoved").back().x, 60.0f);
    EXPECT_TRUE(recorder.named("mouseMovedBy").empty());
}

TEST_F(InputTest, WheelReachesTheViewWithItsDistance)
{
    moveTo(150, 150);
    ASSERT_TRUE(recorder.waitFor("mouseMoved"));
    input.wheel(1);
    input.wheel(-1);
    ASSERT_TRUE(recorder.waitFor("mouseWheel", 2));
    std::vector<Event> wheel = recorder.named("mouseWheel");
    // One notch is a distance of 120, positive for the first turn and negative for the opposite
    // one; it is carried in the event's x field.
    EXPECT_EQ(wheel[0].x, 120.0f);
    EXPECT_EQ(wheel[1].x, -120.0f);
    EXPECT_EQ(wheel[0].word, MOUSE_LEFT_UP | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP);
}

TEST_F(InputTest, ClicksOutsideTheViewReachTheWindow)
{
    // The point lies above and to the left of the view's corner at (100, 100), so the window gets
    // the click, in its own coordinates and without the view's offset.
    moveTo(20, 30);
    input.button(1, true);
    input.button(1, false);
    ASSERT_TRUE(recorder.waitFor("windowButton", 2));
    std::vector<Event> buttons = recorder.named("windowButton");
    EXPECT_EQ(buttons[0].word, MOUSE_LEFT);
    EXPECT_EQ(buttons[0].x, 20.0f);
    EXPECT_EQ(buttons[0].y, 30.0f);
    EXPECT_EQ(buttons[1].word, MOUSE_LEFT_UP);
    EXPECT_EQ(recorder.count("mouseButton"), 0u);
}

TEST_F(InputTest, FocusChangesActivateAndDeactivate)
{
    // The window got the focus in SetUp, so there is something to lose here.
    input.releaseFocus();
    ASSERT_TRUE(recorder.waitFor("deactivated"));
    ASSERT_TRUE(input.focus(window->getHandle()));
    ASSERT_TRUE(recorder.waitFor("activated"));
}

// The program's locale, set before its window opens, changes nothing of what arrives.
class TypingTest : public InputTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // Copied into a string because the text that setlocale returns may be overwritten by the
        // next call.
        previous = std::setlocale(LC_ALL, nullptr);
        // Only the X11 side reads the locale: elsewhere one the C library lacks still tests the rest.
        localeSet = std::setlocale(LC_ALL, GetParam()) != nullptr;
        // Opens the window, so it has to come after the locale is set.
        InputTest::SetUp();
    }
    // The locale belongs to the whole process; without this, later tests would run under this
    // one's.
    void TearDown() override { std::setlocale(LC_ALL, previous.c_str()); }

    std::string previous;
    bool localeSet = false;
};

TEST_P(TypingTest, CharactersArriveAsWholeCodePointsOnceEachInOrder)
{
    // The five characters take from one to four bytes in UTF-8. The last lies above 0xFFFF and
    // needs two units in UTF-16, yet it has to arrive as a single event.
    const int expected[] = {0x61, 0xE9, 0x20AC, 0x436, 0x1F600};
    input.type("a\u00E9\u20AC\u0436\U0001F600");
    ASSERT_TRUE(recorder.waitFor("keyTyped", std::size(expected)));
    std::this_thread::sleep_for(200ms); // nothing more comes after them
    std::vector<int> typed;
    for (const Event& event : recorder.named("keyTyped"))
        typed.push_back(event.key);
    EXPECT_EQ(typed, std::vector<int>(std::begin(expected), std::end(expected)));
    // If the locale could not be set, the old one is still in force and would not match the
    // parameter.
    if (localeSet) {
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), GetParam()) << "the window changed the program's locale";
    }
}

// Test names may hold only letters and digits, so "C.UTF-8" cannot serve as its own suffix.
INSTANTIATE_TEST_SUITE_P(Locales, TypingTest, ::testing::Values("C", "C.UTF-8"),
                         [](const auto& info) { return std::string(info.param) == "C" ? "C" : "Utf8"; });

// The focus view is the window's own choice: made before the system window exists, it holds once the
// window is open, and again after a close and a reopen.
TEST(FocusViewTest, FocusSetBeforeOpenHoldsOnceTheWindowExists)
{
    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
    ASSERT_TRUE(input.connected());
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{100, 100, 200, 150});
    // Never added to a window, so setting it must fail and leave the earlier choice in place, as
    // getFocusView shows.
    auto stranger = make<RecordingView>(recorder, Rectangle{0, 0, 10, 10});
    EXPECT_FALSE(window->setFocusView(view)) << "not yet the window's view";
    window->addView(view);
    EXPECT_TRUE(window->setFocusView(view));
    EXPECT_FALSE(window->setFocusView(stranger)) << "another window's view (or none's) is refused";
    EXPECT_EQ(window->getFocusView(), view.get());

    // The focus view is not set again inside the loop, so the second round passes only if the
    // window keeps its choice through close.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first open" : "reopened");
        // Without this the viewKeyDown of the first round would satisfy the second round's wait.
        recorder.clear();
        ASSERT_TRUE(window->open());
        EXPECT_EQ(window->getFocusView(), view.get());
        ASSERT_TRUE(input.waitViewable(view->getHandle()));
        ASSERT_TRUE(input.focus(window->getHandle()));
        input.key('Z', true);
        input.key('Z', false);
        ASSERT_TRUE(recorder.waitFor("viewKeyDown"));
        EXPECT_EQ(recorder.named("viewKeyDown")[0].key, 'Z');
        EXPECT_EQ(recorder.count("keyDown"), 0u) << "the window itself got the key";
        ASSERT_TRUE(window->close());
    }
}

} // namespace
} // namespace tessera::gui::test
