// What users of windowing frameworks most often find broken on Windows, checked through the real system
// input path (SendInput) and the system's own move and size loops, with a framework window, its OpenGL
// view and a ticker that asks for a frame every 20 ms.
#include <platform/win32/Win32Api.h>

#include "support/Watchdog.h"

#include <tessera/application/Handler.h>
#include <tessera/application/Message.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/system/Ticker.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using tessera::test::waitUntil;
using tessera::test::Watchdog;

::HWND nativeOf(platform::HWND window)
{
    return win32::handle_cast<::HWND>(window);
}

// One key of the keyboard, as the user presses or lets go of it.
void sendKey(int virtualKey, bool down)
{
    ::INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<::WORD>(virtualKey);
    input.ki.wScan = static_cast<::WORD>(::MapVirtualKeyW(static_cast<::UINT>(virtualKey), MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
}

void tapKey(int virtualKey)
{
    sendKey(virtualKey, true);
    sendKey(virtualKey, false);
}

// UTF-16 units typed as an input method types them: each unit its own key-down and key-up.
void sendUnits(const std::vector<wchar_t>& units)
{
    std::vector<::INPUT> inputs;
    for (wchar_t unit : units)
        for (::DWORD flags : {::DWORD{KEYEVENTF_UNICODE}, ::DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
            ::INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<::WORD>(unit);
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    ASSERT_EQ(::SendInput(static_cast<::UINT>(inputs.size()), inputs.data(), sizeof(::INPUT)), inputs.size());
}

// What the window's system procedure saw: the move and size loop, and every key-down with its flags.
struct Sightings {
    std::atomic<bool> inLoop{false};
    std::atomic<int> loopsEntered{0};
    std::atomic<int> loopsLeft{0};
    std::mutex mutex;
    std::vector<std::pair<int, bool>> keyDowns; // virtual key, whether bit 30 said it was a repeat

    std::vector<std::pair<int, bool>> keyDownsOf(int key)
    {
        std::lock_guard guard(mutex);
        std::vector<std::pair<int, bool>> found;
        for (const auto& down : keyDowns)
            if (down.first == key)
                found.push_back(down);
        return found;
    }
};

Sightings sightings;
WNDPROC windowProcedure = nullptr;

LRESULT watchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENTERSIZEMOVE:
        ++sightings.loopsEntered;
        sightings.inLoop = true;
        break;
    case WM_EXITSIZEMOVE:
        sightings.inLoop = false;
        ++sightings.loopsLeft;
        break;
    case WM_KEYDOWN: {
        std::lock_guard guard(sightings.mutex);
        sightings.keyDowns.emplace_back(static_cast<int>(wParam), (lParam & KF_REPEAT_BIT) != 0);
        break;
    }
    default:
        break;
    }
    return callWindowProc(windowProcedure, window, message, wParam, lParam);
}

// The view counts its frames and records the key calls it gets.
class CountingView : public gui::OpenGL {
public:
    CountingView() : gui::OpenGL(gui::Rectangle{0.0f, 0.0f, 160.0f, 120.0f}) {}

    void render() override
    {
        ++frames;
        if (sightings.inLoop)
            ++framesInLoop;
        renderedWithOwnContext = getCurrentContext() == getOpenGLContext();
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    bool keyDown(int key) override
    {
        record(keyDowns, key);
        record(scanCodes, static_cast<int>(gui::keyScanCode()));
        return true;
    }
    bool keyUp(int key) override
    {
        record(keyUps, key);
        return true;
    }
    bool keyTyped(int character, std::uint32_t) override
    {
        record(typed, character);
        return true;
    }

    std::vector<int> copy(const std::vector<int>& calls)
    {
        std::lock_guard guard(mutex);
        return calls;
    }
    void clear()
    {
        std::lock_guard guard(mutex);
        keyDowns.clear();
        keyUps.clear();
        typed.clear();
        scanCodes.clear();
    }
    std::size_t count(const std::vector<int>& calls, int key)
    {
        std::lock_guard guard(mutex);
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), key));
    }

    std::atomic<int> frames{0};
    std::atomic<int> framesInLoop{0};
    std::atomic<bool> renderedWithOwnContext{false};
    std::vector<int> keyDowns, keyUps, typed, scanCodes;

private:
    void record(std::vector<int>& calls, int key)
    {
        std::lock_guard guard(mutex);
        calls.push_back(key);
    }
    std::mutex mutex;
};

// A framework window that runs jobs on its looper thread and counts a message of its own.
class JobWindow : public gui::Window {
public:
    static constexpr std::uint32_t RUN = 0x7F000101;
    static constexpr std::uint32_t COUNTED = 0x7F000102;

    JobWindow()
    {
        setTitle("Tessera");
        setSize(gui::Size{320.0f, 240.0f});
    }
    ~JobWindow() override { close(); }

    bool run(std::function<void()> call)
    {
        std::promise<void> finished;
        application::Message* message = application::Message::create(RUN, this);
        message->addParameter("call", &call);
        message->addParameter("finished", &finished);
        if (!application::post(message))
            return false;
        return finished.get_future().wait_for(20s) == std::future_status::ready;
    }

    bool handle(application::Message* message) override
    {
        if (message->getWhat() == COUNTED) {
            ++counted;
            countedInLoop = countedInLoop || sightings.inLoop;
            return true;
        }
        if (message->getWhat() != RUN)
            return Window::handle(message);
        (*message->find("call")->get<std::function<void()>*>())();
        message->find("finished")->get<std::promise<void>*>()->set_value();
        return true;
    }

    std::atomic<int> counted{0};
    std::atomic<bool> countedInLoop{false};
};

// Asks the view for a frame every period, as the demonstration's ticker does.
class FrameTicker : public system::Ticker {
public:
    explicit FrameTicker(platform::HWND view) : view(view) { setPeriod(20); }
    ~FrameTicker() override { stop(); }
    bool tick() override
    {
        invalidateRect(view, nullptr, TRUE);
        return true;
    }

private:
    platform::HWND view;
};

class Win32Behaviour : public ::testing::Test {
protected:
    void SetUp() override
    {
        sightings.inLoop = false;
        {
            std::lock_guard guard(sightings.mutex);
            sightings.keyDowns.clear();
        }
        view = new CountingView;
        window = new JobWindow;
        window->addView(view);
        ASSERT_TRUE(window->open());
        top = nativeOf(window->getHandle());
        ASSERT_TRUE(window->run([this] {
            windowProcedure = reinterpret_cast<WNDPROC>(
                setWindowLongPtr(window->getHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchingProcedure)));
        }));
        ASSERT_NE(windowProcedure, nullptr);
    }

    void TearDown() override
    {
        if (window) {
            window->close();
            window->release();
        }
        if (view)
            view->release();
    }

    // The window in front with the keyboard focus, its view the framework's focus view.
    void focus()
    {
        ASSERT_TRUE(window->run([this] {
            ::SetForegroundWindow(top);
            ::SetFocus(top);
            window->setFocusView(view);
        }));
        ASSERT_TRUE(waitUntil([this] { return ::GetForegroundWindow() == top; })) << "the window has no focus";
    }

    // Starts the system's move (SC_MOVE) or size (SC_SIZE) loop as its system menu does; the size loop
    // waits for an arrow key that picks the edge.
    void startLoop(WPARAM command, int edgeKey = 0)
    {
        int entered = sightings.loopsEntered;
        ASSERT_TRUE(::PostMessageW(top, WM_SYSCOMMAND, command, 0));
        if (edgeKey) {
            // Until the loop waits for the key, nothing can tell that it does: a few tries.
            for (int i = 0; i < 20 && sightings.loopsEntered == entered; ++i) {
                std::this_thread::sleep_for(100ms);
                tapKey(edgeKey);
            }
        }
        ASSERT_TRUE(waitUntil([&] { return sightings.loopsEntered > entered; })) << "no move or size loop";
    }

    void endLoop()
    {
        int left = sightings.loopsLeft;
        sendKey(VK_RETURN, true);
        ASSERT_TRUE(waitUntil([&] { return sightings.loopsLeft > left; })) << "the loop did not end";
        sendKey(VK_RETURN, false);
    }

    // What a press on the caption starts: the move loop of a drag of the window, from where the pointer is.
    void pressCaption()
    {
        int entered = sightings.loopsEntered;
        ASSERT_TRUE(::PostMessageW(top, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0));
        ASSERT_TRUE(waitUntil([&] { return sightings.loopsEntered > entered; })) << "no move loop";
    }

    bool looperKeyDown(int key)
    {
        bool down = false;
        EXPECT_TRUE(window->run([&] { down = getKeyState(key) < 0; }));
        return down;
    }

    ::RECT windowRectangle()
    {
        ::RECT rectangle{};
        ::GetWindowRect(top, &rectangle);
        return rectangle;
    }

    void holdKeyAcrossMoveLoop(bool releasedInLoop);

    CountingView* view = nullptr;
    JobWindow* window = nullptr;
    ::HWND top = nullptr;
};

// The system's move and size loops run on the window's own thread and dispatch its paints: the ticker's
// invalidations keep producing frames, and framework messages posted meanwhile wait for the loop's end.
TEST_F(Win32Behaviour, ViewKeepsPaintingInsideTheMoveAndSizeLoops)
{
    Watchdog watchdog(120s);
    struct Case {
        const char* name;
        WPARAM command;
        int edgeKey;
    };
    const Case cases[] = {{"move", SC_MOVE, 0}, {"size", SC_SIZE, VK_RIGHT}};
    focus();
    FrameTicker ticker(view->getHandle());
    ticker.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::RECT before = windowRectangle();
        startLoop(c.command, c.edgeKey);
        int frames = view->frames;
        EXPECT_TRUE(waitUntil([&] { return view->frames >= frames + 10; }, 5s))
            << view->frames - frames << " frames inside the loop";
        int counted = window->counted;
        ASSERT_TRUE(application::post(window, JobWindow::COUNTED));
        // Arrow keys move the window, or its right edge, by a few pixels each.
        tapKey(VK_RIGHT);
        tapKey(VK_RIGHT);
        EXPECT_TRUE(waitUntil([&] { return windowRectangle().right > before.right; }, 5s)) << "the loop ignored keys";
        EXPECT_TRUE(sightings.inLoop);
        frames = view->frames;
        EXPECT_TRUE(waitUntil([&] { return view->frames >= frames + 5; }, 5s)) << "no frames after moving";
        endLoop();
        ::RECT after = windowRectangle();
        if (c.command == SC_MOVE) {
            EXPECT_GT(after.left, before.left);
            EXPECT_EQ(after.right - after.left, before.right - before.left);
        } else {
            EXPECT_EQ(after.left, before.left);
            EXPECT_GT(after.right - after.left, before.right - before.left);
        }
        EXPECT_TRUE(waitUntil([&] { return window->counted > counted; })) << "a message posted in the loop is lost";
    }
    EXPECT_FALSE(window->countedInLoop) << "the framework's loop ran inside the system's";
    EXPECT_GE(view->framesInLoop, 30);
    EXPECT_TRUE(view->renderedWithOwnContext);
}

// A character outside the basic plane comes as two UTF-16 units; the view gets it once, whole.
TEST_F(Win32Behaviour, CharacterOutsideTheBasicPlaneIsTypedOnce)
{
    Watchdog watchdog(120s);
    struct Case {
        int character;
        std::vector<wchar_t> units;
    };
    const Case cases[] = {
        {0x1F600, {0xD83D, 0xDE00}}, // the first and the last code point outside the basic plane
        {0x10000, {0xD800, 0xDC00}}, {0x10FFFF, {0xDBFF, 0xDFFF}},
        {0x00E9, {0x00E9}}, // inside it: one unit, as it came
        {0x4E2D, {0x4E2D}},
    };
    focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        view->clear();
        sendUnits(c.units);
        EXPECT_TRUE(waitUntil([&] { return !view->copy(view->typed).empty(); })) << "nothing typed";
        // The units' key-ups come last: once both reached the view, every character message has too.
        waitUntil([&] { return view->count(view->keyUps, VK_PACKET) >= c.units.size(); }, 2s);
        EXPECT_EQ(view->copy(view->typed), std::vector<int>{c.character});
    }
}

// Keys sent by scan code alone reach the view with that scan code and the virtual key the layout gives.
TEST_F(Win32Behaviour, KeysSentByScanCodeKeepIt)
{
    Watchdog watchdog(120s);
    struct Case {
        ::WORD scanCode;
        bool extended;
        int virtualKey;
    };
    const Case cases[] = {
        {0x10, false, 'Q'}, {0x1E, false, 'A'}, {0x1D, true, VK_CONTROL}, {0x48, true, VK_UP}, {0x1C, true, VK_RETURN},
    };
    focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanCode);
        view->clear();
        for (::DWORD up : {::DWORD{0}, ::DWORD{KEYEVENTF_KEYUP}}) {
            ::INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c.scanCode;
            input.ki.dwFlags = KEYEVENTF_SCANCODE | up | (c.extended ? KEYEVENTF_EXTENDEDKEY : 0);
            ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
        }
        ASSERT_TRUE(waitUntil([&] { return !view->copy(view->keyUps).empty(); })) << "no key arrived";
        EXPECT_EQ(view->copy(view->keyDowns), std::vector<int>{c.virtualKey});
        EXPECT_EQ(view->copy(view->scanCodes), std::vector<int>{c.scanCode | (c.extended ? 0x100 : 0)});
    }
}

// Presses a key, repeats it, starts the move loop of a drag of the window and ends it, letting go of the
// key inside the loop or only after it. The key is down after the loop exactly when it was held through
// it: a release the loop saw is not lost (the next press is a press, not a repeat) and a held key goes on
// repeating until it is let go.
void Win32Behaviour::holdKeyAcrossMoveLoop(bool releasedInLoop)
{
    constexpr int KEY = 'A';
    focus();
    sendKey(KEY, true);
    sendKey(KEY, true);
    ASSERT_TRUE(waitUntil([&] { return sightings.keyDownsOf(KEY).size() == 2; }));
    EXPECT_EQ(sightings.keyDownsOf(KEY), (std::vector<std::pair<int, bool>>{{KEY, false}, {KEY, true}}));
    EXPECT_EQ(view->copy(view->keyDowns), std::vector<int>{KEY}) << "a repeat is no new press";

    pressCaption();
    if (releasedInLoop) {
        sendKey(KEY, false);
        EXPECT_TRUE(waitUntil([&] { return view->count(view->keyUps, KEY) == 1; })) << "the loop kept the release";
    }
    endLoop();
    EXPECT_EQ(looperKeyDown(KEY), !releasedInLoop);

    sendKey(KEY, true);
    ASSERT_TRUE(waitUntil([&] { return sightings.keyDownsOf(KEY).size() == 3; }));
    EXPECT_EQ(sightings.keyDownsOf(KEY)[2].second, !releasedInLoop) << "bit 30 after the loop";
    sendKey(KEY, false);
    std::size_t ups = releasedInLoop ? 2 : 1;
    EXPECT_TRUE(waitUntil([&] { return view->count(view->keyUps, KEY) == ups; }));
    EXPECT_EQ(view->count(view->keyDowns, KEY), releasedInLoop ? 2u : 1u);
    EXPECT_FALSE(looperKeyDown(KEY)) << "the key is stuck down";
}

TEST_F(Win32Behaviour, KeyReleasedInsideTheMoveLoopIsUpAfterIt)
{
    Watchdog watchdog(120s);
    holdKeyAcrossMoveLoop(true);
}

TEST_F(Win32Behaviour, KeyHeldThroughTheMoveLoopStillRepeatsAfterIt)
{
    // NOTE: Wine takes the key state from its X server's whenever the pointer enters a window, which the
    // move loop's pointer grab counts as; keys typed through SendInput never reach that server, so a key
    // held across the loop's start is taken to be up (a real keyboard's keys are down there too).
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "Wine forgets a key that SendInput holds when the move loop grabs the pointer";
    Watchdog watchdog(120s);
    holdKeyAcrossMoveLoop(false);
}

// A GL context is current on one thread at a time: the view's context moves to another thread only
// once its own thread has let it go, and comes back to the next paint.
TEST_F(Win32Behaviour, ViewContextMovesBetweenThreadsOnlyOnceReleased)
{
    Watchdog watchdog(120s);
    platform::HGLRC gl = view->getOpenGLContext();
    graphics3d::Context* render = view->getRenderContext();
    ASSERT_NE(gl, nullptr);
    ASSERT_NE(render, nullptr);

    std::int32_t width = render->frameBuffer.width;
    ::SetLastError(0);
    EXPECT_FALSE(render->makeCurrent()) << "current on the window's thread";
    EXPECT_EQ(::GetLastError(), 170u) << "ERROR_BUSY";
    EXPECT_EQ(getCurrentContext(), nullptr);
    EXPECT_EQ(render->frameBuffer.width, width);

    ASSERT_TRUE(window->run([] { makeCurrent(nullptr, nullptr); }));
    ASSERT_TRUE(render->makeCurrent());
    EXPECT_EQ(graphics3d::Context::current(), render) << "the same render context, found again";
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);

    // Now the window's thread may not take it back until this thread lets it go.
    bool taken = true;
    ASSERT_TRUE(window->run([&] { taken = render->makeCurrent(); }));
    EXPECT_FALSE(taken);

    ASSERT_TRUE(makeCurrent(nullptr, nullptr));
    int frames = view->frames;
    view->renderedWithOwnContext = false;
    invalidateRect(view->getHandle(), nullptr, TRUE);
    ASSERT_TRUE(waitUntil([&] { return view->frames > frames; }));
    EXPECT_TRUE(view->renderedWithOwnContext) << "the paint took its context back";

    // A thread that ends with the context current lets it go.
    ASSERT_TRUE(window->run([] { makeCurrent(nullptr, nullptr); }));
    bool madeCurrent = false;
    std::thread([&] { madeCurrent = render->makeCurrent(); }).join();
    EXPECT_TRUE(madeCurrent);
    frames = view->frames;
    view->renderedWithOwnContext = false;
    invalidateRect(view->getHandle(), nullptr, TRUE);
    ASSERT_TRUE(waitUntil([&] { return view->frames > frames; }));
    EXPECT_TRUE(view->renderedWithOwnContext) << "still held by the thread that ended";
}

// Posts wait in a box of the thread's own; the system queue still gets its turn among them, and messages
// for a window posted through the queue keep their place among the thread messages.
std::atomic<int> windowMessagesSeen{0};

LRESULT countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        return ++windowMessagesSeen;
    return defWindowProc(window, message, wParam, lParam);
}

TEST(Win32MessageQueue, PostsLetTheSystemQueueTakeTurnsAndKeepTheirOrder)
{
    Watchdog watchdog(120s);
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &countingProcedure;
        windowClass.lpszClassName = "tessera::test::win32::queue";
        return registerClassEx(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    constexpr int POSTS = 10000;
    std::promise<std::pair<ThreadId, platform::HWND>> ready;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // What the reader took, in order: the index of a thread message, or -1 for a message the window got.
    std::vector<int> taken;
    std::thread reader([&] {
        createMessageQueue();
        platform::HWND window = createWindowEx(0, "tessera::test::win32::queue", "queue", WS_POPUP, 0, 0, 10, 10,
                                               nullptr, nullptr, nullptr, nullptr);
        ready.set_value({currentThreadId(), window});
        opened.wait();
        MSG message;
        while (getMessage(message)) {
            if (message.hwnd) {
                dispatchMessage(message);
                taken.push_back(-static_cast<int>(message.wParam) - 1);
            } else {
                taken.push_back(static_cast<int>(message.wParam));
            }
        }
        destroyWindow(window);
    });
    auto [thread, window] = ready.get_future().get();
    // The reader waits at the gate until everything is queued.
    EXPECT_NE(window, nullptr);
    for (int i = 0; i < POSTS; ++i) {
        EXPECT_TRUE(postThreadMessage(thread, WM_USER, static_cast<WPARAM>(i), 0));
        if (i == POSTS / 2) {
            EXPECT_TRUE(postThreadMessage(thread, MSG{window, WM_USER + 1, 0, 0}));
        }
    }
    // Straight to the system queue, behind all of them.
    EXPECT_TRUE(::PostMessageW(nativeOf(window), WM_USER + 1, 1, 0));
    gate.set_value();
    EXPECT_TRUE(postThreadMessage(thread, WM_QUIT, 0, 0));
    reader.join();

    ASSERT_EQ(taken.size(), static_cast<std::size_t>(POSTS + 2));
    EXPECT_EQ(windowMessagesSeen, 2);
    auto systemTurn = std::find(taken.begin(), taken.end(), -2) - taken.begin();
    EXPECT_LT(systemTurn, 1000) << "the system queue waited for the posts";
    std::vector<int> posted;
    for (int index : taken)
        if (index != -2)
            posted.push_back(index);
    std::vector<int> expected;
    for (int i = 0; i < POSTS; ++i) {
        expected.push_back(i);
        if (i == POSTS / 2)
            expected.push_back(-1);
    }
    EXPECT_EQ(posted, expected);
}

} // namespace
} // namespace tessera::platform::test
