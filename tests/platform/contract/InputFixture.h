#pragma once

// The window pair the input tests drive, and the log of what reached it: shared by the contract suite and
// the X11 back end's own input tests.
#include "support/InputDriver.h"
#include "support/MessageLog.h"
#include "support/WindowThread.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tessera::platform::test {

using tessera::test::InputDriver;
using tessera::test::Logged;
using tessera::test::MessageLog;
using tessera::test::WindowThread;

inline MessageLog inputLog;

struct KeyStates {
    bool shift;
    bool leftShift;
    bool control;
    bool leftButton;
};
inline std::mutex keyStateLock;
inline std::vector<KeyStates> keyStatesAtCharacters;

inline LRESULT inputProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tests wait on the log: a character's key state is recorded before the character is logged.
    if (message == WM_CHAR) {
        std::lock_guard guard(keyStateLock);
        keyStatesAtCharacters.push_back(KeyStates{getKeyState(VK_SHIFT) < 0, getKeyState(VK_LSHIFT) < 0,
                                                  getKeyState(VK_CONTROL) < 0, getKeyState(VK_LBUTTON) < 0});
    }
    inputLog.add(Logged{window, message, wParam, lParam, currentThreadId(), {}, 0});
    switch (message) {
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT tracking{sizeof tracking, TME_LEAVE, window, 0};
        trackMouseEvent(&tracking);
        return 0;
    }
    case WM_CHAR:
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

inline constexpr const char* className = "tessera::test::input";

// A 400 x 300 window at the screen's origin with a 100 x 100 child at (50, 50) of its client area, shown
// and focused. Points are given in the windows' client areas: a frame, where the desktop draws one, moves
// them on the screen.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &inputProcedure;
            windowClass.lpszClassName = className;
            return registerClassEx(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        ASSERT_TRUE(input.connected());
        input.movePointer(900, 700);
        thread.call([this] {
            window =
                createWindowEx(0, className, "input", WS_CAPTION, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
            child = createWindowEx(0, className, "child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, window, nullptr,
                                   nullptr, nullptr);
            return showWindow(window, SW_SHOW);
        });
        ASSERT_TRUE(input.focus(window));
        ASSERT_TRUE(input.waitViewable(child));
        inputLog.clear();
        std::lock_guard guard(keyStateLock);
        keyStatesAtCharacters.clear();
    }

    void TearDown() override
    {
        thread.call([this] { return destroyWindow(window); });
    }

    std::vector<Logged> messages(UINT first, UINT last) const
    {
        std::vector<Logged> found;
        for (const Logged& entry : inputLog.snapshot()) {
            if (entry.message >= first && entry.message <= last)
                found.push_back(entry);
        }
        return found;
    }

    WindowThread thread;
    InputDriver input;
    HWND window = nullptr;
    HWND child = nullptr;
};

} // namespace tessera::platform::test
