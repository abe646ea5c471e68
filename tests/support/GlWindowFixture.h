#pragma once

#include "InputDriver.h"
#include "MessageLog.h"
#include "WindowThread.h"

#include <tessera/graphics3d/Context.h>

#include <platform/Handles.h>

#include <gtest/gtest.h>

namespace tessera::test {

// Messages that reached the view's own procedure (the procedure an interface root subclasses).
inline MessageLog viewLog;

platform::LRESULT viewProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

// A 400 x 300 top-level window holding a 200 x 150 child at (50, 50), the "view", with a current GL context
// and its render context, all on a window thread of their own.
class GlWindowFixture : public ::testing::Test {
protected:
    static constexpr int VIEW_X = 50;
    static constexpr int VIEW_Y = 50;
    static constexpr int VIEW_WIDTH = 200;
    static constexpr int VIEW_HEIGHT = 150;
    static constexpr const char* CLASS_NAME = "tessera::test::gui3d::view";

    void SetUp() override;
    void TearDown() override;

    // Whatever the test built on the window thread that must go before the GL context and the windows.
    virtual void releaseRoot() {}

    // Moves the pointer to a point of the view's client area.
    void moveTo(int x, int y) { input.movePointer(child, x, y); }

    WindowThread thread;
    InputDriver input;
    platform::HWND window = nullptr;
    platform::HWND child = nullptr;
    platform::HDC deviceContext = nullptr;
    platform::HGLRC glContext = nullptr;
    graphics3d::Context* renderContext = nullptr;

private:
    graphics3d::Context* openSurface();
};

} // namespace tessera::test
