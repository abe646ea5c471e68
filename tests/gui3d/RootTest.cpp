/*
 * Runs a root on a real GL child window and checks how window messages turn into input calls,
 * hover changes and layout of child views. Recording subclasses of the root and the view log their
 * overridden calls, and the tests compare those logs with the messages that still arrive at the
 * window's own procedure. The root lives on the window thread, so its state is read there through
 * thread.call, while real pointer events arrive asynchronously and have to be waited for. Window
 * input reaches the root only after enableInput, but a test may also call the root's operations
 * directly.
 */
#include "support/GlWindowFixture.h"
#include "support/Watchdog.h"

#include <tessera/application/Handler.h>
#include <tessera/gui3d/Root.h>
#include <tessera/gui3d/View.h>
#include <tessera/object/Pointer.h>

#include <string>

namespace tessera::gui3d::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::platform;
using namespace tessera::test;

// One call of an input operation: its name, point and word, and what it answered.
struct Call {
    std::string what;
    // Also carries values that are not points: width and height for resized, the modifiers in x
    // for keyTyped, and the distance in x for mouseWheel.
    Point<float> point{0.0f, 0.0f};
    // The key code, the character, or the mouse word or button code, depending on the operation; 0
    // where the operation has none.
    std::uint32_t word = 0;
    bool answer = false;
};

// A root that notes every operation the window procedure calls, answering as the root does.
class RecordingRoot : public Root {
public:
    using Root::Root;

    bool resized(const gui::Size& size) override
    {
        // The base runs while the arguments are evaluated, so the entry is added after its work is
        // done. Once "resized" is in the log, the child views have already been laid out.
        return note("resized", {size.width, size.height}, 0, Root::resized(size));
    }
    bool keyDown(int key) override { return note("keyDown", {}, std::uint32_t(key), Root::keyDown(key)); }
    bool keyUp(int key) override { return note("keyUp", {}, std::uint32_t(key), Root::keyUp(key)); }
    bool keyTyped(int character, std::uint32_t modifiers) override
    {
        return note("keyTyped", {float(modifiers), 0.0f}, std::uint32_t(character),
                    Root::keyTyped(character, modifiers));
    }
    bool mouseMoved(const Point<float>& p, std::uint32_t word) override
    {
        return note("mouseMoved", p, word, Root::mouseMoved(p, word));
    }
    bool mouseButton(const Point<float>& p, std::uint32_t code) override
    {
        return note("mouseButton", p, code, Root::mouseButton(p, code));
    }
    bool mouseWheel(float distance, std::uint32_t word) override
    {
        return note("mouseWheel", {distance, 0.0f}, word, Root::mouseWheel(distance, word));
    }
    bool mouseEntered(const Point<float>& p, std::uint32_t word) override
    {
        return note("mouseEntered", p, word, Root::mouseEntered(p, word));
    }
    bool mouseLeft() override { return note("mouseLeft", {}, 0, Root::mouseLeft()); }

    std::vector<Call> calls;

private:
    // Hands the base's answer back unchanged, so recording does not alter what the window
    // procedure sees.
    bool note(const char* what, Point<float> p, std::uint32_t word, bool answer)
    {
        calls.push_back({what, p, word, answer});
        return answer;
    }
};

// A child view that notes the operations the root calls on it and answers mouseMoved as told.
class RecordingView : public View {
public:
    RecordingView(const Rectangle<float>& frame, bool takesMovement = true) : View(frame), takesMovement(takesMovement)
    {
    }

    // These overrides do not call View's own versions, so the log shows purely what the root asked
    // of the view.
    bool detach() override { return note("detach"); }
    bool focusLost() override { return note("focusLost"); }
    bool resized(const gui::Size& size) override { return note("resized", {size.width, size.height}); }
    bool mouseMoved(const Point<float>& p, std::uint32_t) override
    {
        // The result of note is dropped here because takesMovement decides the answer.
        note("mouseMoved", p);
        return takesMovement;
    }
    bool mouseButton(const Point<float>& p, std::uint32_t) override { return note("mouseButton", p); }
    bool mouseEntered(const Point<float>& p, std::uint32_t) override { return note("mouseEntered", p); }
    bool mouseLeft() override { return note("mouseLeft"); }

    std::vector<Call> calls;
    // Public so that a test can change the view's answer between two movements.
    bool takesMovement;

private:
    bool note(const char* what, Point<float> p = {})
    {
        // The answer is recorded as true even for a movement the view lets pass; takesMovement
        // tells what was really returned.
        calls.push_back({what, p, 0, true});
        return true;
    }
};

std::vector<std::string> names(const std::vector<Call>& calls)
{
    std::vector<std::string> result;
    for (const Call& call : calls)
        result.push_back(call.what);
    return result;
}

class RootTest : public GlWindowFixture {
protected:
    void SetUp() override
    {
        // The surface has to exist first, because the root is built from its render context, on
        // the thread where that context is current.
        GlWindowFixture::SetUp();
        root = thread.call([this] { return new RecordingRoot(renderContext); });
    }

    void releaseRoot() override
    {
        // Runs on the window thread already, both from TearDown and from the destruction test, so
        // it does not go through thread.call. Clearing the pointer lets TearDown call it again
        // after a test has released the root itself.
        if (root)
            root->release();
        root = nullptr;
    }

    void enableInput()
    {
        thread.call([this] {
            root->enableInput();
            return true;
        });
    }

    std::vector<Call> rootCalls()
    {
        // Returns a copy made on the window thread, so the test can walk through it while further
        // calls are being logged.
        return thread.call([this] { return root->calls; });
    }

    bool waitForRootCall(const std::string& what)
    {
        // An entry from earlier in the test satisfies the wait too, so waiting for a second call
        // of the same name needs a condition of its own, such as its point.
        return waitUntil([&] {
            for (const Call& call : rootCalls())
                if (call.what == what)
                    return true;
            return false;
        });
    }

    // Adds a child view; the root and the test each hold a reference.
    Pointer<RecordingView> addView(const Rectangle<float>& frame, bool takesMovement = true)
    {
        // The new view's first reference passes to the returned pointer; the root takes its own
        // when the view is added.
        Pointer<RecordingView> view = Pointer<RecordingView>::adopt(new RecordingView(frame, takesMovement));
        EXPECT_TRUE(thread.call([&] { return root->addView(view); }));
        return view;
    }

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Sending on the window's own thread runs the procedure directly, so its effects are in
        // the logs when this returns and no waiting is needed.
        return thread.call([&] { return sendMessage(child, message, wParam, lParam); });
    }

    RecordingRoot* root = nullptr;
};

TEST_F(RootTest, StartsWithTheFrameBufferSizeAndSubclassesTheWindow)
{
    EXPECT_EQ(thread.call([this] { return root->getSize().width; }), float(VIEW_WIDTH));
    EXPECT_EQ(thread.call([this] { return root->getSize().height; }), float(VIEW_HEIGHT));
    EXPECT_EQ(thread.call([this] { return getWindowLongPtr(child, GWLP_WNDPROC); }),
              reinterpret_cast<LONG_PTR>(&Root::windowProcedure));
    EXPECT_EQ(thread.call([this] { return root->getWindow(); }), child);
    EXPECT_EQ(thread.call([this] { return root->getContext().getWidth(); }), VIEW_WIDTH);
    EXPECT_EQ(thread.call([this] { return root->getContext().getRenderContext(); }), renderContext);
    EXPECT_EQ(thread.call([this] { return root->getClassName(); }), "Object:Handler:Messenger:Root");
    EXPECT_FALSE(thread.call([this] { return root->hasOwnThread(); }));
    EXPECT_FALSE(thread.call([this] { return root->isInputEnabled(); }));
}

TEST_F(RootTest, BeforeEnableInputTheViewGetsTheInputWhileSizeAlreadyReachesTheRoot)
{
    moveTo(30, 40);
    // Pointer events travel through the X server, so each stage is waited for before the log is
    // examined.
    ASSERT_TRUE(viewLog.waitFor(WM_MOUSEMOVE));
    input.button(1, true);
    input.button(1, false);
    ASSERT_TRUE(viewLog.waitFor(WM_LBUTTONUP));
    EXPECT_GE(viewLog.count(WM_LBUTTONDOWN), 1u);
    // Keyboard events go to the top-level window, so key messages are sent to the view directly.
    EXPECT_EQ(send(WM_KEYDOWN, 0x41, 0), 0);
    EXPECT_EQ(send(WM_CHAR, 'a', 0), 0);
    // The wheel distance sits in the high word of wParam.
    EXPECT_EQ(send(WM_MOUSEWHEEL, WPARAM(120) << 16, 0), 0);
    EXPECT_EQ(viewLog.count(WM_KEYDOWN, child), 1u);
    EXPECT_EQ(viewLog.count(WM_CHAR, child), 1u);
    // The child's default procedure may hand the wheel on to its parent, as Win32's does.
    EXPECT_EQ(viewLog.count(WM_MOUSEWHEEL, child), 1u);
    // Has to come before the resize below, which is logged at the root even while input is
    // disabled.
    EXPECT_TRUE(rootCalls().empty());

    // SWP_NOMOVE makes the two zeros irrelevant: only the size changes, from 200 x 150 to 240 x
    // 180.
    thread.call([this] { return setWindowPos(child, nullptr, 0, 0, 240, 180, SWP_NOMOVE | SWP_NOZORDER); });
    ASSERT_TRUE(waitForRootCall("resized"));
    EXPECT_EQ(thread.call([this] { return root->getSize().width; }), 240.0f);
    EXPECT_EQ(thread.call([this] { return root->getSize().height; }), 180.0f);
    // The view still hears of its new size.
    EXPECT_TRUE(viewLog.waitFor(WM_SIZE));
}

TEST_F(RootTest, WithInputEnabledAndNoChildViewsTheRootAnswersForItself)
{
    enableInput();
    moveTo(30, 40);
    ASSERT_TRUE(waitForRootCall("mouseMoved"));
    input.button(1, true);
    input.button(1, false);
    ASSERT_TRUE(waitForRootCall("mouseButton"));
    // This is screen point (550, 550), beyond the 400 x 300 window, so the pointer leaves the
    // view.
    moveTo(500, 500);
    ASSERT_TRUE(waitForRootCall("mouseLeft"));

    std::vector<Call> calls = rootCalls();
    // One entry, one movement, a press, a release and the leaving make five; the indices below
    // rely on that order.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].what, "mouseEntered");
    EXPECT_TRUE(calls[0].answer);
    EXPECT_EQ(calls[0].point.x, 30.0f);
    EXPECT_EQ(calls[0].point.y, 40.0f);
    EXPECT_EQ(calls[1].what, "mouseMoved");
    EXPECT_FALSE(calls[1].answer);
    for (const Call& call : calls) {
        if (call.what == "mouseButton") {
            // There is no child view to take the button, so the root answers false, although it
            // answered true to being entered.
            EXPECT_FALSE(call.answer);
        }
    }
    EXPECT_EQ(calls[2].what, "mouseButton");
    // The press arrives as 0x1000 and the release, checked below, as 0x10000.
    EXPECT_EQ(calls[2].word, 0x1000u);
    EXPECT_EQ(calls[3].what, "mouseButton");
    EXPECT_EQ(calls[3].word, 0x10000u);
    // The counts are unsigned, so a sum of zero means that none of the three messages was passed
    // on to the view's procedure.
    EXPECT_EQ(viewLog.count(WM_MOUSEMOVE) + viewLog.count(WM_LBUTTONDOWN) + viewLog.count(WM_MOUSELEAVE), 0u);
    EXPECT_FALSE(thread.call([this] { return root->isMouseInside(); }));
}

TEST_F(RootTest, MouseWordOfAMovementWithTheLeftButtonHeld)
{
    enableInput();
    moveTo(10, 10);
    ASSERT_TRUE(waitForRootCall("mouseMoved"));
    input.button(1, true);
    moveTo(20, 12);
    // Looks for the movement by its x, because the first movement to (10, 10) is in the log as
    // well. The empty Call returned otherwise has x 0, so comparing x with 20 also tells whether
    // it was found.
    auto dragged = [&] {
        for (const Call& call : rootCalls())
            if (call.what == "mouseMoved" && call.point.x == 20.0f)
                return call;
        return Call{};
    };
    ASSERT_TRUE(waitUntil([&] { return dragged().point.x == 20.0f; }));
    input.button(1, false);
    EXPECT_EQ(dragged().point.y, 12.0f);
    // The mask keeps six bits: 0x1000, 0x20000 and 0x40000 must be set, giving 0x61000, while
    // 0x2000, 0x4000 and 0x10000 must be clear. Bits outside the mask are not checked.
    EXPECT_EQ(dragged().word & 0x77000u, 0x1000u | 0x20000u | 0x40000u);
}

TEST_F(RootTest, KeysGoToTheRootOnceInputIsEnabledAndRepeatsAreIgnored)
{
    enableInput();
    // Bit 30 of lParam says the key was already down, which marks an automatic repeat. It is
    // answered with 0 but leaves no keyDown in the log, so only the next message accounts for the
    // one expected.
    EXPECT_EQ(send(WM_KEYDOWN, 0x41, LPARAM(1) << 30), 0);
    EXPECT_EQ(send(WM_KEYDOWN, 0x41, 0), 0);
    EXPECT_EQ(send(WM_CHAR, 'a', 0), 0);
    EXPECT_EQ(send(WM_KEYUP, 0x41, 0), 0);
    EXPECT_EQ(names(rootCalls()), (std::vector<std::string>{"keyDown", "keyTyped", "keyUp"}));
    EXPECT_EQ(rootCalls()[0].word, 0x41u);
    EXPECT_EQ(rootCalls()[1].word, std::uint32_t('a'));
    EXPECT_EQ(viewLog.count(WM_KEYDOWN) + viewLog.count(WM_KEYUP) + viewLog.count(WM_CHAR), 0u);
}

TEST_F(RootTest, WheelAnswersWhatTheRootAnswers)
{
    // The cast to 16 bits keeps the sign from spreading: -120 becomes 0xFF88, which the shift
    // moves into the high word.
    EXPECT_EQ(send(WM_MOUSEWHEEL, WPARAM(std::uint16_t(-120)) << 16, 0), 0) << "input disabled: the view answers";
    enableInput();
    EXPECT_EQ(send(WM_MOUSEWHEEL, WPARAM(std::uint16_t(-240)) << 16, 0), 0);
    std::vector<Call> calls = rootCalls();
    // A single entry shows that the wheel message sent before enableInput did not reach the root.
    ASSERT_EQ(names(calls), std::vector<std::string>{"mouseWheel"});
    // The high word 0xFF10 is read back as a signed value, giving -240 and not 65296.
    EXPECT_EQ(calls[0].point.x, -240.0f);
}

TEST_F(RootTest, DestroyIsAnsweredWithZeroAndNeverPassedOn)
{
    // Only the message is sent; the window itself is not destroyed and can still answer the next
    // one.
    EXPECT_EQ(send(WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(viewLog.count(WM_DESTROY), 0u);
    // Everything else still reaches the view's procedure, with its answer.
    EXPECT_EQ(send(WM_USER + 5, 0, 0), 55);
    EXPECT_EQ(viewLog.count(WM_USER + 5), 1u);
}

TEST_F(RootTest, PaintsStillReachTheViewWithInputEnabled)
{
    enableInput();
    thread.call([this] { return invalidateRect(child, nullptr, true); });
    // SetUp cleared the log after the window's first paint, so only a new paint can end this wait.
    EXPECT_TRUE(viewLog.waitFor(WM_PAINT));
}

// The child view covers (20, 30) to (120, 90) of the root: its right and bottom edges belong to it.
TEST_F(RootTest, PointsOnTheRightAndBottomEdgesHitAChildView)
{
    Pointer<RecordingView> view = addView({20.0f, 30.0f, 100.0f, 60.0f});
    enableInput();
    // The far corner of the view: 20 + 100 = 120 and 30 + 60 = 90.
    moveTo(120, 90);
    ASSERT_TRUE(waitUntil([&] { return thread.call([&] { return view->calls.size() >= 2; }); }));
    input.button(3, true);
    input.button(3, false);
    ASSERT_TRUE(waitForRootCall("mouseButton"));
    // One pixel past both edges, which is enough to leave the view. The wait above ensures the log
    // is not empty when back() is called.
    moveTo(121, 91);
    ASSERT_TRUE(waitUntil([&] { return thread.call([&] { return view->calls.back().what == "mouseLeft"; }); }));

    std::vector<Call> calls = thread.call([&] { return view->calls; });
    // Entering the window enters the view with its local point, and becoming the hover view enters it again
    // with the root point.
    EXPECT_EQ(names(calls), (std::vector<std::string>{"mouseEntered", "mouseEntered", "mouseMoved", "mouseButton",
                                                      "mouseButton", "mouseLeft"}));
    // The local point is the root point less the frame's origin: 120 - 20 = 100 and 90 - 30 = 60.
    EXPECT_EQ(calls[0].point.x, 100.0f);
    EXPECT_EQ(calls[0].point.y, 60.0f);
    EXPECT_EQ(calls[1].point.x, 120.0f);
    EXPECT_EQ(calls[1].point.y, 90.0f);
    EXPECT_EQ(calls[2].point.x, 100.0f) << "moved with the local point";
    EXPECT_EQ(calls[2].point.y, 60.0f);
    EXPECT_EQ(calls[3].point.x, 100.0f);
    // The view took the movement and the buttons.
    for (const Call& call : rootCalls()) {
        // Picks the movement inside the view; the later one to (121, 91) is not part of this
        // check.
        if (call.what == "mouseMoved" && call.point.x == 120.0f) {
            EXPECT_TRUE(call.answer);
        }
    }
}

TEST_F(RootTest, AHoveredViewThatLetsTheMovementPassLeavesAndIsEnteredAgain)
{
    Pointer<RecordingView> view = addView({0.0f, 0.0f, 50.0f, 50.0f}, false);
    // Called directly with input still disabled, so no real pointer event can add entries between
    // these calls.
    EXPECT_FALSE(thread.call([&] { return root->mouseMoved({10.0f, 10.0f}, 0x70000); }));
    EXPECT_FALSE(thread.call([&] { return root->mouseMoved({12.0f, 10.0f}, 0x70000); }));
    // A view that refuses the movement is left at once and does not stay the hover view, so the
    // second movement enters it afresh: three calls for each of the two movements.
    EXPECT_EQ(names(thread.call([&] { return view->calls; })),
              (std::vector<std::string>{"mouseEntered", "mouseMoved", "mouseLeft", "mouseEntered", "mouseMoved",
                                        "mouseLeft"}));
    EXPECT_EQ(thread.call([&] { return root->getHoverView(); }), nullptr);

    view->takesMovement = true;
    // Once the view takes the movement it remains the hover view, and the root's mouseLeft is then
    // handed on to it.
    EXPECT_TRUE(thread.call([&] { return root->mouseMoved({12.0f, 12.0f}, 0x70000); }));
    EXPECT_EQ(thread.call([&] { return root->getHoverView(); }), view.get());
    EXPECT_TRUE(thread.call([&] { return root->mouseLeft(); }));
    EXPECT_EQ(thread.call([&] { return view->calls.back().what; }), "mouseLeft");
}

TEST_F(RootTest, MovingFromOneViewToAnotherLeavesTheFirst)
{
    Pointer<RecordingView> left = addView({0.0f, 0.0f, 50.0f, 50.0f});
    Pointer<RecordingView> right = addView({60.0f, 0.0f, 50.0f, 50.0f});
    thread.call([&] { return root->mouseMoved({10.0f, 10.0f}, 0x70000); });
    // The jump from x 10 to x 70 skips the gap between the views, so this one movement both leaves
    // the first view and enters the second.
    thread.call([&] { return root->mouseMoved({70.0f, 10.0f}, 0x70000); });
    EXPECT_EQ(names(thread.call([&] { return left->calls; })),
              (std::vector<std::string>{"mouseEntered", "mouseMoved", "mouseLeft"}));
    EXPECT_EQ(names(thread.call([&] { return right->calls; })),
              (std::vector<std::string>{"mouseEntered", "mouseMoved"}));
    EXPECT_EQ(thread.call([&] { return root->getHoverView(); }), right.get());
}

TEST_F(RootTest, ResizeLaysOutTheChildViewsByTheirFlags)
{
    Pointer<RecordingView> stretched = addView({10.0f, 10.0f, 100.0f, 50.0f});
    // The window will grow by 40 x 30. Following opposite edges stretches a view by that amount:
    // 100 + 40 = 140 wide and 50 + 30 = 80 high.
    stretched->setResizeFlags(View::FOLLOW_LEFT | View::FOLLOW_RIGHT | View::FOLLOW_TOP | View::FOLLOW_BOTTOM);
    Pointer<RecordingView> moved = addView({10.0f, 70.0f, 30.0f, 20.0f});
    // Following just the right and bottom edges shifts the view and keeps its size: 10 + 40 = 50
    // and 70 + 30 = 100.
    moved->setResizeFlags(View::FOLLOW_RIGHT | View::FOLLOW_BOTTOM);
    // With its flags left as they are, this view keeps its place and size and is not told of the
    // resize.
    Pointer<RecordingView> fixed = addView({50.0f, 70.0f, 30.0f, 20.0f});

    thread.call([this] { return setWindowPos(child, nullptr, 0, 0, 240, 180, SWP_NOMOVE | SWP_NOZORDER); });
    ASSERT_TRUE(waitForRootCall("resized"));
    EXPECT_EQ(thread.call([&] { return stretched->getFrame(); }), (Rectangle<float>{10.0f, 10.0f, 140.0f, 80.0f}));
    EXPECT_EQ(thread.call([&] { return stretched->getBounds(); }), (Rectangle<float>{0.0f, 0.0f, 140.0f, 80.0f}));
    EXPECT_EQ(thread.call([&] { return moved->getFrame(); }), (Rectangle<float>{50.0f, 100.0f, 30.0f, 20.0f}));
    EXPECT_EQ(thread.call([&] { return fixed->getFrame(); }), (Rectangle<float>{50.0f, 70.0f, 30.0f, 20.0f}));
    EXPECT_EQ(names(thread.call([&] { return stretched->calls; })), std::vector<std::string>{"resized"});
    EXPECT_EQ(thread.call([&] { return stretched->calls[0].point.x; }), 140.0f);
    EXPECT_TRUE(thread.call([&] { return fixed->calls.empty(); }));

    // The same size again moves nothing.
    thread.call([&] { return root->resized(gui::Size{240.0f, 180.0f}); });
    // Still the one call from the real resize, so an unchanged size does not notify the view
    // again.
    EXPECT_EQ(thread.call([&] { return stretched->calls.size(); }), 1u);
}

TEST_F(RootTest, DestructionDetachesTheViewsAndGivesTheWindowBack)
{
    Pointer<RecordingView> view = addView({0.0f, 0.0f, 50.0f, 50.0f});
    // One reference is the test's. The other two come from adding the view, as the count is back
    // at 1 once the root is gone.
    EXPECT_EQ(view->getReferenceCount(), 3);
    EXPECT_FALSE(thread.call([&] { return root->addView(view); })) << "a view belongs to one root";
    thread.call([this] {
        // Input is enabled first so that the release has to give back a window whose input was
        // going to the root.
        root->enableInput();
        releaseRoot();
        return true;
    });
    // Read without thread.call, because the root is gone and the window thread no longer touches
    // the view.
    EXPECT_EQ(names(view->calls), std::vector<std::string>{"detach"});
    EXPECT_EQ(view->getRoot(), nullptr);
    EXPECT_EQ(view->getReferenceCount(), 1);
    EXPECT_EQ(view->getMessenger(), nullptr);
    EXPECT_EQ(thread.call([this] { return getWindowLongPtr(child, GWLP_WNDPROC); }),
              reinterpret_cast<LONG_PTR>(&viewProcedure));
    moveTo(20, 20);
    EXPECT_TRUE(viewLog.waitFor(WM_MOUSEMOVE)) << "input reaches the view again";
}

TEST_F(RootTest, MessagesFromOtherThreadsAreQueued)
{
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([this] {
            for (int i = 0; i < 40; ++i) {
                // Each thread uses the same codes, so the final count also shows that equal
                // messages are not merged.
                application::post(root, 0x5000 + i);
                root->send(root, 0x6000 + i);
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    // Three threads times 40 rounds times two messages. The root has no thread of its own and
    // nothing here takes messages out, so they are all still queued after the join, those given to
    // send included.
    EXPECT_EQ(root->getQueuedCount(), 240);
}

} // namespace
} // namespace tessera::gui3d::test
