#include "RecordingWindows.h"

#include <tessera/application/Application.h>
#include <tessera/application/Message.h>
#include <tessera/object/Exception.h>

#include <thread>

#ifdef _WIN32
extern "C" __declspec(dllimport) void __stdcall ExitThread(unsigned long code);
#else
#include <pthread.h>
#endif

namespace tessera::gui::test {
namespace {

// Ends the calling thread at once, as a crashing driver may end a window's thread.
[[noreturn]] void endThisThread()
{
#ifdef _WIN32
    ExitThread(0);
    __builtin_unreachable();
#else
    pthread_exit(nullptr);
#endif
}

class WindowTest : public ::testing::Test {
protected:
    // Each test creates its windows as local variables, so they are closed and gone before these
    // members are destroyed.
    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
};

// A title in UTF-8 is what the desktop shows, whatever script it is in.
TEST_F(WindowTest, TitlesInUtf8ReachTheDesktopWhole)
{
    auto window = make<RecordingWindow>(recorder);
    window->setTitle("Tessera \u2014 \u0436");
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    EXPECT_EQ(input.title(window->getHandle()), "Tessera \u2014 \u0436");
    for (const char* title : {"\u00C9t\u00E9 \u20AC", "\u4E2D\u6587 \U0001F600", "Tessera"}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(window->run([&] { window->setTitle(title); }));
        // The desktop may read it a moment later than the window wrote it.
        waitUntil([&] { return input.title(window->getHandle()) == title; }, 2s);
        EXPECT_EQ(input.title(window->getHandle()), title);
        EXPECT_EQ(window->getName(), title);
    }
}

TEST_F(WindowTest, OpensOnItsOwnThreadWithTitleSizeAndMinimum)
{
    auto window = make<RecordingWindow>(recorder);
    EXPECT_EQ(window->getClassName(), "Object:Handler:Messenger:Looper:Window");
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->isCreated());
    EXPECT_TRUE(window->isRunning());
    EXPECT_EQ(window->getStyle(), 0x00CD0000u);
    ASSERT_NE(window->getHandle(), nullptr);
    EXPECT_EQ(window->getFrame().width, 600.0f);
    EXPECT_EQ(window->getFrame().height, 500.0f);
    EXPECT_EQ(window->getName(), "Tessera");

    // From here on the display is asked, not the window object: its size, title and limits must
    // have reached the window system.
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    InputDriver::Geometry geometry = input.geometry(window->getHandle());
    EXPECT_EQ(geometry.width, 600);
    EXPECT_EQ(geometry.height, 500);
    EXPECT_EQ(input.title(window->getHandle()), "Tessera");
    InputDriver::SizeLimits limits = input.sizeLimits(window->getHandle());
    EXPECT_EQ(limits.minWidth, 256);
    EXPECT_EQ(limits.minHeight, 256);
    EXPECT_EQ(limits.maxWidth, 4096);

    ASSERT_TRUE(recorder.waitFor("draw"));
    EXPECT_EQ(recorder.named("draw").front().thread, window->getThread()) << "painting runs on the looper thread";
    EXPECT_NE(window->getThread(), here());

    EXPECT_FALSE(window->open()) << "already open";
    // Kept in a local because getHandle() returns null after closing, and the platform still has
    // to be asked about the old window.
    platform::HWND handle = window->getHandle();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isCreated());
    EXPECT_FALSE(window->isRunning());
    EXPECT_FALSE(platform::isWindow(handle));
    EXPECT_EQ(window->getHandle(), nullptr);
    EXPECT_FALSE(window->close()) << "closing twice";
}

// The procedure answers the tracking sizes only for a window it knows; before WM_CREATE it leaves them alone.
TEST_F(WindowTest, TrackingSizesAreAnsweredOnlyForAStoredWindow)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{0, 0, 50, 50});
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("created"));
    platform::MINMAXINFO untouched{};
    // 7 and 9 are marks: if the procedure wrote any sizes for the unknown window, they would
    // change.
    untouched.ptMinTrackSize = platform::POINT{7, 7};
    untouched.ptMaxTrackSize = platform::POINT{9, 9};
    platform::MINMAXINFO answered{};
    // Both results start at a value other than the expected one (0 against 1, -1 against 0), so a
    // call that did not run cannot pass.
    platform::LRESULT unknownResult = 0;
    platform::LRESULT knownResult = -1;
    // The procedure is called directly, without a message, so it has to be on the thread that owns
    // the windows.
    ASSERT_TRUE(window->run([&] {
        auto procedure = reinterpret_cast<platform::WNDPROC>(
            platform::getWindowLongPtr(window->getHandle(), platform::GWLP_WNDPROC));
        // The view's child window has no Window in its user data, as a top-level window before WM_CREATE.
        unknownResult =
            procedure(view->getHandle(), platform::WM_GETMINMAXINFO, 0, reinterpret_cast<platform::LPARAM>(&untouched));
        knownResult = procedure(window->getHandle(), platform::WM_GETMINMAXINFO, 0,
                                reinterpret_cast<platform::LPARAM>(&answered));
    }));
    // An unknown window gets 1 and its structure back unchanged; the known one gets 0 and its own
    // minimum.
    EXPECT_EQ(unknownResult, 1);
    EXPECT_EQ(untouched.ptMinTrackSize.x, 7);
    EXPECT_EQ(untouched.ptMaxTrackSize.y, 9);
    EXPECT_EQ(knownResult, 0);
    EXPECT_EQ(answered.ptMinTrackSize.x, 256);
    EXPECT_EQ(answered.ptMinTrackSize.y, 256);
    EXPECT_EQ(answered.ptMaxTrackSize.x, 4096);
    EXPECT_EQ(answered.ptMaxTrackSize.y, 4096);
}

TEST_F(WindowTest, ClosingANeverOpenedWindowFails)
{
    auto window = make<RecordingWindow>(recorder);
    EXPECT_FALSE(window->close());
}

TEST_F(WindowTest, AWindowCanBeOpenedAgainAfterClosing)
{
    auto window = make<RecordingWindow>(recorder);
    // No event is awaited between opening and closing, so a round may close the window before its
    // first paint. Each round needs the previous close to have left the window ready for a new
    // open.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(window->close());
    }
}

TEST_F(WindowTest, FirstPaintCoversTheWholeClientArea)
{
    auto window = make<RecordingWindow>(recorder);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("draw"));
    Event paint = recorder.named("draw").front();
    EXPECT_EQ(paint.x, 0.0f);
    EXPECT_EQ(paint.y, 0.0f);
    // The paint rectangle is one larger than the client area each way: 600 + 1 and 500 + 1.
    EXPECT_EQ(paint.width, 601.0f);
    EXPECT_EQ(paint.height, 501.0f);
}

TEST_F(WindowTest, SizeBeforeOpeningWithoutViewsOnlyMovesThePreviousFrame)
{
    // A plain Window is enough, since nothing is opened and no event is expected. Both the current
    // and the previous frame take the new size at once.
    auto window = make<Window>();
    window->setSize(Size{320.0f, 200.0f});
    EXPECT_EQ(window->getFrame(), (Rectangle{0, 0, 320, 200}));
    EXPECT_EQ(window->getPreviousFrame(), (Rectangle{0, 0, 320, 200}));
}

// A view with resize flags 0 keeps its place; one with 0x33 follows the client area.
TEST_F(WindowTest, LayoutFollowsTheFlagsOnResize)
{
    auto window = make<RecordingWindow>(recorder);
    auto fixed = make<RecordingView>(recorder, Rectangle{10, 10, 100, 80});
    auto filling = make<RecordingView>(recorder, Rectangle{0, 0, 600, 500});
    auto corner = make<RecordingView>(recorder, Rectangle{500, 400, 50, 40});
    filling->setResizeFlags(FOLLOW_LEFT | FOLLOW_RIGHT | FOLLOW_TOP | FOLLOW_BOTTOM);
    // Following only the right and bottom edges moves the view and keeps its size.
    corner->setResizeFlags(FOLLOW_RIGHT | FOLLOW_BOTTOM);
    ASSERT_TRUE(window->addView(fixed));
    ASSERT_TRUE(window->addView(filling));
    ASSERT_TRUE(window->addView(corner));
    // A repeated add is refused, so the view is neither created nor laid out twice.
    EXPECT_FALSE(window->addView(fixed)) << "a view belongs to one window";
    ASSERT_TRUE(window->open());
    // Each of the three views records one event, after which their handles can be used.
    ASSERT_TRUE(recorder.waitFor("created", 3));

    // From another thread the size is applied on the looper thread, layout included, before setSize returns.
    window->setSize(Size{700.0f, 650.0f});
    EXPECT_EQ(window->getFrame().width, 700.0f);
    EXPECT_EQ(window->getFrame().height, 650.0f);
    EXPECT_EQ(filling->getFrame(), (Rectangle{0, 0, 700, 650}));
    // The window grew by 100 and 150, so the corner goes from (500, 400) to (600, 550) and stays
    // 50 by 40.
    EXPECT_EQ(corner->getFrame(), (Rectangle{600, 550, 50, 40}));
    EXPECT_EQ(fixed->getFrame(), (Rectangle{10, 10, 100, 80}));
    EXPECT_EQ(filling->getBounds(), (Rectangle{0, 0, 700, 650}));

    // The child windows went along on the display.
    EXPECT_TRUE(waitUntil([&] {
        InputDriver::Geometry g = input.geometry(filling->getHandle());
        return g.width == 700 && g.height == 650;
    }));
    EXPECT_TRUE(waitUntil([&] {
        InputDriver::Geometry g = input.geometry(corner->getHandle());
        return g.x == 600 && g.y == 550;
    }));
    InputDriver::Geometry still = input.geometry(fixed->getHandle());
    EXPECT_EQ(still.x, 10);
    EXPECT_EQ(still.width, 100);

    // Going back to the first size must restore the first frames exactly; an error in the shift
    // would show here as drift.
    window->setSize(Size{600.0f, 500.0f});
    EXPECT_EQ(filling->getFrame(), (Rectangle{0, 0, 600, 500}));
    EXPECT_EQ(corner->getFrame(), (Rectangle{500, 400, 50, 40}));
    EXPECT_EQ(fixed->getFrame(), (Rectangle{10, 10, 100, 80}));
}

TEST_F(WindowTest, ResizeByTheDesktopLaysOutToo)
{
    auto window = make<RecordingWindow>(recorder);
    auto filling = make<RecordingView>(recorder, Rectangle{0, 0, 600, 500});
    filling->setResizeFlags(0x33);
    window->addView(filling);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    // This size comes from outside and not through setSize, so nothing blocks until it is applied.
    // The test waits for the event with exactly this size, as other sizes may be reported before
    // it.
    input.resize(window->getHandle(), 640, 520);
    EXPECT_TRUE(recorder.waitFor(
        [](const Event& e) { return e.name == "viewResized" && e.width == 640.0f && e.height == 520.0f; }));
    EXPECT_EQ(filling->getFrame(), (Rectangle{0, 0, 640, 520}));
}

TEST_F(WindowTest, CloseRequestReachesCloseRequestedWithoutDestroying)
{
    auto window = make<RecordingWindow>(recorder);
    // Set before opening, so that no close request can find the default.
    window->keepOpenOnClose = true;
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    input.requestClose(window->getHandle());
    ASSERT_TRUE(recorder.waitFor("closeRequested"));
    EXPECT_EQ(recorder.named("closeRequested").front().thread, window->getThread());
    // Leaves time for a destruction that wrongly follows the request; without the pause the checks
    // below could run too early to notice it.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(window->isCreated());
    EXPECT_TRUE(platform::isWindow(window->getHandle()));
    EXPECT_TRUE(window->isRunning());

    // By default closeRequested closes the window, on the looper thread itself.
    window->keepOpenOnClose = false;
    platform::HWND handle = window->getHandle();
    input.requestClose(handle);
    // The window goes first and its loop ends afterwards, so the two are awaited one after the
    // other.
    EXPECT_TRUE(waitUntil([&] { return !window->isCreated() && !platform::isWindow(handle); }));
    EXPECT_TRUE(waitUntil([&] { return !window->isRunning(); }));

    // It can be opened again: the loop that ended on its own thread is collected first.
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->isRunning());
    EXPECT_TRUE(window->close());
}

// A ticker starts invalidating views as soon as open() returns: their child windows must exist by then,
// however long a view takes to create its own.
TEST_F(WindowTest, ViewsHaveTheirWindowsWhenOpenReturns)
{
    // Sleeping before the base call keeps the handle null for a while. An open() that returned
    // without waiting for its views would be caught by the checks below.
    class SlowView : public RecordingView {
    public:
        using RecordingView::RecordingView;
        bool create() override
        {
            std::this_thread::sleep_for(100ms);
            return RecordingView::create();
        }
    };
    auto window = make<RecordingWindow>(recorder);
    auto first = make<SlowView>(recorder, Rectangle{0, 0, 100, 100});
    auto second = make<SlowView>(recorder, Rectangle{100, 0, 100, 100});
    window->addView(first);
    window->addView(second);
    ASSERT_TRUE(window->open());
    for (View* view : {static_cast<View*>(first.get()), static_cast<View*>(second.get())}) {
        ASSERT_NE(view->getHandle(), nullptr);
        EXPECT_TRUE(platform::isWindow(view->getHandle()));
        EXPECT_TRUE(platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE));
    }
    // Read without waiting: both views must have been created before open() returned.
    EXPECT_EQ(recorder.named("created").size(), 2u);
    EXPECT_TRUE(window->close());
}

TEST_F(WindowTest, InvalidationFromAnotherThreadPaintsOnTheLooperThread)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{20, 30, 200, 100});
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("viewDraw"));
    // Lets the paints left over from opening finish, so that the count after the clear starts from
    // this test's own invalidations.
    std::this_thread::sleep_for(200ms);
    recorder.clear();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE));
        // The window system merges invalidations that arrive before the paint. Waiting for paint i
        // + 1 before the next round gives each of the ten its own.
        ASSERT_TRUE(recorder.waitFor("viewDraw", std::size_t(i) + 1));
    }
    for (const Event& paint : recorder.named("viewDraw")) {
        EXPECT_EQ(paint.thread, window->getThread());
        // Again one more than the view's 200 by 100, and the origin of the view in the window
        // plays no part.
        EXPECT_EQ(paint.width, 201.0f);
        EXPECT_EQ(paint.height, 101.0f);
    }
}

TEST_F(WindowTest, DrawViewRequestPaintsTheViewWithItsBounds)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{20, 30, 200, 100});
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("viewDraw"));
    recorder.clear();
    application::Message* request = application::Message::create(WINDOW_DRAW_VIEW, window.get());
    // The parameter is added as a plain View*, not as a Pointer or the recording type.
    View* target = view.get();
    request->addParameter("view", target);
    ASSERT_TRUE(application::post(request));
    // Exposure paints pass (0, 0, 201, 101); the request passes the bounds themselves.
    EXPECT_TRUE(recorder.waitFor([](const Event& e) {
        return e.name == "viewDraw" && e.x == 0.0f && e.y == 0.0f && e.width == 200.0f && e.height == 100.0f;
    }));

    // The layout request is posted on its own, with no change of size: the view is told its
    // present width, 200.
    application::Message* layout = application::Message::create(WINDOW_LAYOUT_VIEW, window.get());
    layout->addParameter("view", target);
    ASSERT_TRUE(application::post(layout));
    ASSERT_TRUE(recorder.waitFor("viewResized"));
    EXPECT_EQ(recorder.named("viewResized").back().width, 200.0f);
}

TEST_F(WindowTest, RemovingAViewDestroysItsChildWindow)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{0, 0, 50, 50});
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("created"));
    // Gives the view the focus, so that the removal has one to take away and "focusLost" is
    // recorded once.
    ASSERT_TRUE(window->run([&] { window->setFocusView(view); }));
    // Read before the removal, to ask the platform about the child window afterwards.
    platform::HWND child = view->getHandle();
    // Views are created and destroyed on the looper thread: the removal runs there.
    bool removed = false;
    ASSERT_TRUE(window->run([&] { removed = window->removeView(view); }));
    EXPECT_TRUE(removed);
    EXPECT_EQ(recorder.count("focusLost"), 1u);
    EXPECT_EQ(window->getFocusView(), nullptr);
    EXPECT_FALSE(platform::isWindow(child));
    EXPECT_EQ(view->getWindow(), nullptr);
    // Only the test's own pointer is left: the window has given up its reference.
    EXPECT_EQ(view->getReferenceCount(), 1);
    EXPECT_TRUE(window->getViews().isEmpty());
}

TEST_F(WindowTest, AutoRepeatedKeyDownReachingAViewCallsNothing)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{0, 0, 50, 50});
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("created"));
    platform::LRESULT repeated = 0;
    platform::LRESULT first = 0;
    ASSERT_TRUE(window->run([&] {
        repeated = platform::sendMessage(view->getHandle(), platform::WM_KEYDOWN, 'A', 1 | platform::KF_REPEAT_BIT);
        first = platform::sendMessage(view->getHandle(), platform::WM_KEYDOWN, 'B', 1);
    }));
    EXPECT_EQ(repeated, -1);
    EXPECT_EQ(first, 0);
    std::vector<Event> downs = recorder.named("viewKeyDown");
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].key, 'B');
}

// The window's thread ends before the window exists: open() answers false instead of waiting for ever,
// and the window can be opened again on a new thread.
TEST_F(WindowTest, OpenAnswersFalseWhenTheWindowsThreadEndsBeforeTheWindowExists)
{
    class EndingWindow : public RecordingWindow {
    public:
        using RecordingWindow::RecordingWindow;
        bool handle(application::Message* message) override
        {
            if (message->getWhat() == WINDOW_CREATE && ending.exchange(false))
                endThisThread();
            return RecordingWindow::handle(message);
        }
        std::atomic<bool> ending{true};
    };
    auto window = make<EndingWindow>(recorder);
    EXPECT_FALSE(window->open());
    EXPECT_FALSE(window->isCreated());
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->getThread(), nullptr) << "the ended thread is collected";
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->isCreated());
    EXPECT_TRUE(window->close());
}

// An application whose started() opens a window that is asked to close while it opens: by the user's
// desktop (handled once the views exist) or on the window's own thread inside open(). The window's quit is
// posted before the loop has begun; it must end the loop as soon as the loop begins.
TEST_F(WindowTest, ACloseAskedWhileTheApplicationStartsEndsItsLoop)
{
    enum class Ask { byTheDesktop, onTheWindowsThread };
    class QuittingWindow : public RecordingWindow {
    public:
        using RecordingWindow::RecordingWindow;
        bool closeRequested() override
        {
            quitPosted = application::post(application::Application::getApplication(), application::APPLICATION_QUIT);
            return RecordingWindow::closeRequested();
        }
        std::atomic<bool> quitPosted{false};
    };
    class AskingView : public RecordingView {
    public:
        AskingView(Recorder& recorder, InputDriver& input, Ask ask)
            : RecordingView(recorder, Rectangle{0, 0, 100, 100}), input(input), ask(ask)
        {
        }
        bool create() override
        {
            platform::HWND window = getWindow()->getHandle();
            if (ask == Ask::byTheDesktop)
                input.requestClose(window);
            else
                platform::sendMessage(window, platform::WM_CLOSE, 0, 0);
            return RecordingView::create();
        }
        InputDriver& input;
        Ask ask;
    };
    class StartingApplication : public application::Application {
    public:
        StartingApplication(Recorder& recorder, InputDriver& input, Ask ask)
            : recorder(recorder), window(make<QuittingWindow>(recorder)), view(make<AskingView>(recorder, input, ask))
        {
            window->keepOpenOnClose = true;
            window->addView(view);
        }
        // Returns only once the window has asked for the quit, so that it was asked before the loop began.
        bool started() override { return window->open() && recorder.waitFor("closeRequested"); }
        bool quitting() override
        {
            ++quittings;
            window->close();
            return true;
        }
        Recorder& recorder;
        Pointer<QuittingWindow> window;
        Pointer<AskingView> view;
        int quittings = 0;
    };

    for (Ask ask : {Ask::byTheDesktop, Ask::onTheWindowsThread}) {
        SCOPED_TRACE(ask == Ask::byTheDesktop ? "asked by the desktop" : "asked on the window's thread");
        recorder.clear();
        StartingApplication application(recorder, input, ask);
        // A loop that missed the quit would wait for ever: a late quit ends it, and the test fails.
        std::atomic<bool> ended{false};
        std::atomic<bool> rescued{false};
        std::thread rescue([&] {
            if (waitUntil([&] { return ended.load(); }, 10s))
                return;
            rescued = true;
            application::post(&application, application::APPLICATION_QUIT);
        });
        EXPECT_TRUE(application.run());
        ended = true;
        rescue.join();
        EXPECT_TRUE(application.window->quitPosted) << "the window's quit was refused";
        EXPECT_FALSE(rescued) << "the loop did not end on the quit asked while it started";
        EXPECT_EQ(application.quittings, 1);
        EXPECT_FALSE(application.window->isCreated());
    }
}

// The process ends with -1 after an escaped exception: POSIX keeps the low eight bits of it.
#ifdef _WIN32
constexpr int ESCAPED_EXCEPTION_EXIT_CODE = -1;
#else
constexpr int ESCAPED_EXCEPTION_EXIT_CODE = 255;
#endif

// An exception on the looper thread ends the process while another thread still invalidates the window's
// view: the end must not pull the window system's state from under that thread.
TEST_F(WindowTest, AnEscapedExceptionEndsTheProcessWhileAnotherThreadInvalidates)
{
    // This style starts the test program afresh for the death test instead of continuing in a bare
    // fork, where the threads already running here would be missing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The other exits have codes of their own: 1 if the window does not open, 2 if run() returns
    // and the process is still alive. Neither matches the expected code, so both fail the test.
    EXPECT_EXIT(
        {
            auto window = make<RecordingWindow>(recorder);
            auto view = make<RecordingView>(recorder, Rectangle{0, 0, 100, 100});
            window->addView(view);
            if (!window->open())
                std::_Exit(1);
            std::thread([handle = view->getHandle()] {
                // Never stops by itself, so it is still invalidating when the process ends. It
                // works on a copy of the handle and does not touch the view object.
                for (;;)
                    platform::invalidateRect(handle, nullptr, platform::TRUE);
            }).detach();
            std::this_thread::sleep_for(50ms);
            window->run([] { throw Exception("escaped"); });
            std::_Exit(2);
        },
        testing::ExitedWithCode(ESCAPED_EXCEPTION_EXIT_CODE), "");
}

} // namespace
} // namespace tessera::gui::test
