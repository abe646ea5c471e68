// What only the X11 back end has of input: keyboard layouts the server switches, dead keys and the third
// level through the server's own tools, and the X key codes under the scan codes.
#include "../contract/InputFixture.h"

#include "support/Watchdog.h"
#include "support/x11/X11Display.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>
#include <platform/x11/X11Native.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <X11/keysym.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

// Runs one of the X tools (setxkbmap, xdotool) on the test's display; whether it succeeded.
bool runTool(std::vector<std::string> arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The server's keyboard layout for one scope; the server's default US layout again after it.
class KeyboardLayout {
public:
    KeyboardLayout(const std::string& layout, const std::string& variant)
    {
        std::vector<std::string> arguments{"setxkbmap", layout};
        if (!variant.empty())
            arguments.insert(arguments.end(), {"-variant", variant});
        set = runTool(arguments);
    }
    ~KeyboardLayout() { runTool({"setxkbmap", "us"}); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    bool set = false;
};

// The input pair, on the X server only.
class X11InputTest : public InputFixture {
protected:
    void SetUp() override
    {
        if (!x11Display(input))
            GTEST_SKIP() << X11_ONLY;
        InputFixture::SetUp();
    }
};

// Dead keys and the third level (AltGr) give the composed character once, and no stray accent.
TEST_F(X11InputTest, DeadKeysAndAltGrGiveWholeCharactersOnce)
{
    struct Case {
        const char* layout;
        const char* variant;
        std::vector<std::string> keys; // as xdotool names them
        std::vector<WPARAM> characters;
    };
    const Case cases[] = {
        {"us", "intl", {"dead_acute", "e"}, {0xE9}},
        {"us", "intl", {"dead_diaeresis", "u", "a"}, {0xFC, 'a'}},
        {"de", "", {"ISO_Level3_Shift+e", "ISO_Level3_Shift+q", "z"}, {0x20AC, '@', 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.variant);
        KeyboardLayout layout(c.layout, c.variant);
        ASSERT_TRUE(layout.set) << "setxkbmap failed";
        inputLog.clear();
        std::vector<std::string> arguments{"xdotool", "key", "--delay", "30"};
        arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
        ASSERT_TRUE(runTool(arguments)) << "xdotool failed";
        WPARAM last = c.characters.back();
        ASSERT_TRUE(inputLog.waitFor([last](const Logged& e) { return e.message == WM_CHAR && e.wParam == last; }));
        std::this_thread::sleep_for(100ms);
        std::vector<WPARAM> typed;
        for (const Logged& entry : messages(WM_CHAR, WM_CHAR))
            typed.push_back(entry.wParam);
        EXPECT_EQ(typed, c.characters);
    }
}

// X key code 24 is the key right of Tab: the same scan code on every layout, the layout's own virtual key
// and name. Keys a PC keyboard sends with the E0 prefix carry the extended bit.
TEST_F(X11InputTest, ScanCodesStayWithTheKeyAndNamesFollowTheLayout)
{
    struct Case {
        const char* layout;
        unsigned int keycode;
        unsigned int scanCode;
        WPARAM virtualKey;
        std::string name;
    };
    const Case cases[] = {
        {"us", 24, 0x10, 'Q', "Q"},
        {"de", 24, 0x10, 'Q', "Q"},
        {"fr", 24, 0x10, 'A', "A"},
        {"fr", 38, 0x1E, 'Q', "Q"},
        {"us", 105, 0x11D, VK_CONTROL, "Right Ctrl"},
        {"us", 37, 0x1D, VK_CONTROL, "Ctrl"},
        {"us", 111, 0x148, VK_UP, "Up"},
        {"us", 104, 0x11C, VK_RETURN, "Num Enter"},
        {"us", 36, 0x1C, VK_RETURN, "Enter"},
    };
    Display* display = x11Display(input);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.name);
        KeyboardLayout layout(c.layout, "");
        ASSERT_TRUE(layout.set) << "setxkbmap failed";
        inputLog.clear();
        XTestFakeKeyEvent(display, c.keycode, True, 0);
        XTestFakeKeyEvent(display, c.keycode, False, 0);
        XSync(display, False);
        ASSERT_TRUE(inputLog.waitFor([](const Logged& e) { return e.message == WM_KEYUP; }));
        std::vector<Logged> downs = messages(WM_KEYDOWN, WM_KEYDOWN);
        std::vector<Logged> ups = messages(WM_KEYUP, WM_KEYUP);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].wParam, c.virtualKey);
        EXPECT_EQ(scanCodeOfKeyMessage(downs[0].lParam), c.scanCode);
        EXPECT_EQ(scanCodeOfKeyMessage(ups[0].lParam), c.scanCode);
        EXPECT_EQ((downs[0].lParam & KF_EXTENDED_BIT) != 0, c.scanCode > 0xFF);
        std::string name = thread.call([&] {
            char text[32] = {};
            int length = getKeyNameText(downs[0].lParam, text, sizeof text);
            return std::string(text, static_cast<std::size_t>(length));
        });
        EXPECT_EQ(name, c.name);
    }
}

} // namespace
} // namespace tessera::platform::test
