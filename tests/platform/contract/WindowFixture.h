#pragma once

#include "support/InputDriver.h"
#include "support/MessageLog.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <atomic>

// What the window cases share, on every back end: a class whose procedure logs every message, and a
// fixture that opens one top-level window of it on a window thread of its own.
namespace tessera::platform::test {

extern tessera::test::MessageLog windowLog;
// WM_CLOSE goes to the default procedure (which destroys the window) only when this is set.
extern std::atomic<bool> closeByDefault;

// Logs; the creation parameter becomes the user data, and a window with user data asks for tracking
// sizes of 256 to 4096.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr const char* recordingClass = "tessera::test::recordingwindow";

class RecordingWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 600 x 500 captioned window with the creation parameter, shown unless told otherwise.
    HWND open(bool show = true);
    HWND openChild(int x, int y, int width, int height);

    static auto is(UINT message, HWND window)
    {
        return [=](const tessera::test::Logged& entry) { return entry.message == message && entry.window == window; };
    }

    int creationParameter = 0;
    tessera::test::WindowThread thread;
    tessera::test::InputDriver input;
    HWND window = nullptr;
};

} // namespace tessera::platform::test
