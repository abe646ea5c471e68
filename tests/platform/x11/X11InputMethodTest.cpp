// An input-method server on the X display: its pre-edit reaches a window that asked for it through the
// composition messages, and what it commits arrives once as characters.
#include "support/MessageLog.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"
#include "support/x11/X11Display.h"
#include "support/x11/XimServer.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Types through xdotool into a focused window and checks which composition and character messages
// reach it, with an input-method server and without one. The window procedure records messages in
// a shared log and pre-edit texts in a shared list, on the window's thread; the test thread reads
// both afterwards. SetUp empties them, so each test sees only its own input. Where a server is
// used it must be up before the window's thread connects, and the tests wait for the last typed
// character before they judge the record.
extern char** environ;

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

MessageLog imeLog;
// Guards preedits, which the window's thread fills and the test thread reads and clears.
std::mutex preeditLock;
// The pre-edit text and caret read at each WM_IME_COMPOSITION.
std::vector<std::pair<std::string, int>> preedits;

// The pre-edit is read while its own message is being handled, since a later change would replace
// it. It is stored before the message is logged, so a test that has seen the log entry also finds
// the text. A failed read stores nothing, which the count check in the first test would show.
LRESULT composingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IME_COMPOSITION) {
        std::string text;
        int caret = -1;
        if (getCompositionText(window, text, &caret)) {
            std::lock_guard guard(preeditLock);
            preedits.emplace_back(text, caret);
        }
    }
    imeLog.add(Logged{window, message, wParam, lParam, currentThreadId(), {}, 0});
    return defWindowProc(window, message, wParam, lParam);
}

// Blocks until the tool has exited; true only for a normal exit with status 0. The program name is
// inserted before the pointers are taken, because an insertion may move the strings they point
// into. The list ends in a null pointer, as posix_spawnp requires.
bool xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class X11InputMethodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11Display(input))
            GTEST_SKIP() << X11_ONLY;
        // A static initialiser runs once per process, so the tests share one registration of the
        // class; a second under the same name would be refused. A failure is remembered too and
        // fails each later test here.
        static bool registered = [] {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &composingProcedure;
            windowClass.lpszClassName = "tessera::test::composing";
            return registerClassEx(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        imeLog.clear();
        std::lock_guard guard(preeditLock);
        preedits.clear();
    }

    // A shown and focused window of a thread whose connection opened after the server (when there is one)
    // came up.
    HWND openWindow(WindowThread& thread)
    {
        HWND window = thread.call([] {
            HWND made = createWindowEx(0, "tessera::test::composing", "composing", WS_CAPTION, 0, 0, 300, 200, nullptr,
                                       nullptr, nullptr, nullptr);
            showWindow(made, SW_SHOW);
            return made;
        });
        EXPECT_TRUE(input.focus(window));
        return window;
    }

    // The range works because the three message numbers are consecutive: start 0x10D, end 0x10E,
    // composition 0x10F. The order of arrival is kept.
    std::vector<UINT> compositionMessages() const
    {
        std::vector<UINT> found;
        for (const Logged& entry : imeLog.snapshot()) {
            if (entry.message >= WM_IME_STARTCOMPOSITION && entry.message <= WM_IME_COMPOSITION)
                found.push_back(entry.message);
        }
        return found;
    }

    std::vector<WPARAM> characters() const
    {
        std::vector<WPARAM> found;
        for (const Logged& entry : imeLog.snapshot()) {
            if (entry.message == WM_CHAR)
                found.push_back(entry.wParam);
        }
        return found;
    }

    // The server sends back the keys it does not use: that copy is no second press (nor a repeat).
    void expectOnePressPerKey() const
    {
        std::vector<WPARAM> pressed;
        for (const Logged& entry : imeLog.snapshot()) {
            if (entry.message == WM_KEYDOWN) {
                EXPECT_EQ(entry.lParam & KF_REPEAT_BIT, 0) << "key " << entry.wParam;
                pressed.push_back(entry.wParam);
            }
        }
        // Shift+Space counts as two presses, then one for each of the three remaining keys, in the
        // order typed. These are virtual keys, so the letters are capitals although the characters
        // are small.
        EXPECT_EQ(pressed, (std::vector<WPARAM>{VK_SHIFT, VK_SPACE, 'A', VK_OEM_7, 'B'}));
    }

    Watchdog watchdog{120s};
    InputDriver input;
};

// uim's Vietnamese method, switched on with Shift+Space, composes "a" and "'" into "á" and commits it when
// the next letter comes.
const std::vector<std::string> composingKeys{"shift+space", "a", "apostrophe", "b"};

TEST_F(X11InputMethodTest, ServerPreeditReachesTheWindowAndTheCommitComesOnce)
{
    XimServer server("viqr", "vi_VN");
    if (!server.unavailable().empty())
        GTEST_SKIP() << server.unavailable();
    // Declared after the server, so it starts later and, as locals are destroyed in reverse, ends
    // before the server does.
    WindowThread thread;
    HWND window = openWindow(thread);
    ASSERT_TRUE(thread.call([window] { return setCompositionInWindow(window, TRUE); }))
        << "the server offers pre-edit callbacks";
    EXPECT_TRUE(thread.call([window] {
        return setCompositionCaret(window, RECT{40, 20, 42, 36});
    })) << "the server takes the spot";
    std::vector<std::string> arguments{"key", "--delay", "50"};
    // Shift+Space switches the method on, "a" opens the pre-edit, the apostrophe turns it into
    // "á", and "b" makes the method commit. The characters expected are therefore 0xE1 and then
    // 'b', with no 'a' or apostrophe of their own.
    arguments.insert(arguments.end(), composingKeys.begin(), composingKeys.end());
    ASSERT_TRUE(xdotool(arguments));
    ASSERT_TRUE(imeLog.waitFor([](const Logged& e) { return e.message == WM_CHAR && e.wParam == 'b'; }));
    // 'b' is the last character expected; the pause leaves time for a duplicate or a late message
    // to show up in the log.
    std::this_thread::sleep_for(200ms);

    std::vector<UINT> composition = compositionMessages();
    ASSERT_GE(composition.size(), 3u);
    EXPECT_EQ(composition.front(), WM_IME_STARTCOMPOSITION);
    EXPECT_EQ(composition.back(), WM_IME_ENDCOMPOSITION);
    for (std::size_t i = 1; i + 1 < composition.size(); ++i)
        EXPECT_EQ(composition[i], WM_IME_COMPOSITION) << i;
    {
        std::lock_guard guard(preeditLock);
        // The start and end messages carry no recorded text, so five composition messages must
        // have left three entries.
        ASSERT_EQ(preedits.size(), composition.size() - 2) << "each change is read as of its own message";
        EXPECT_EQ(preedits.front().first, "a");
        EXPECT_EQ(preedits.back().first, "") << "the method clears its pre-edit before it commits";
    }
    EXPECT_EQ(characters(), (std::vector<WPARAM>{0xE1, 'b'})) << "the commit comes once, as characters";
    expectOnePressPerKey();
    thread.call([window] { return destroyWindow(window); });
}

TEST_F(X11InputMethodTest, WithoutPreeditInTheWindowTheServerStillCommitsCharactersOnce)
{
    XimServer server("viqr", "vi_VN");
    if (!server.unavailable().empty())
        GTEST_SKIP() << server.unavailable();
    WindowThread thread;
    HWND window = openWindow(thread);
    std::vector<std::string> arguments{"key", "--delay", "50"};
    arguments.insert(arguments.end(), composingKeys.begin(), composingKeys.end());
    ASSERT_TRUE(xdotool(arguments));
    ASSERT_TRUE(imeLog.waitFor([](const Logged& e) { return e.message == WM_CHAR && e.wParam == 'b'; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(compositionMessages().empty()) << "the server shows its pre-edit itself";
    EXPECT_EQ(characters(), (std::vector<WPARAM>{0xE1, 'b'}));
    expectOnePressPerKey();
    thread.call([window] { return destroyWindow(window); });
}

// Xlib's own method (dead keys, Compose) has no pre-edit to hand over: asking for it changes nothing.
TEST_F(X11InputMethodTest, WithoutAServerThePreeditStaysWithTheMethodAndTypingIsUnchanged)
{
    WindowThread thread;
    HWND window = openWindow(thread);
    EXPECT_FALSE(thread.call([window] { return setCompositionInWindow(window, TRUE); }));
    std::string text;
    EXPECT_FALSE(thread.call([window, &text] { return getCompositionText(window, text, nullptr); }));
    // The bytes are UTF-8 for "a", "é", "€" and "x", and each must arrive as one WM_CHAR: 'a',
    // 0xE9, 0x20AC, 'x'. The final "x" also ends the \xAC escape; a hex digit in its place would
    // be read as part of it.
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "a\xC3\xA9\xE2\x82\xACx"}));
    ASSERT_TRUE(imeLog.waitFor([](const Logged& e) { return e.message == WM_CHAR && e.wParam == 'x'; }));
    EXPECT_TRUE(compositionMessages().empty());
    EXPECT_EQ(characters(), (std::vector<WPARAM>{'a', 0xE9, 0x20AC, 'x'}));
    thread.call([window] { return destroyWindow(window); });
}

} // namespace
} // namespace tessera::platform::test
