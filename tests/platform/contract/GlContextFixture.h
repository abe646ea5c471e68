#pragma once

#include "support/InputDriver.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"

#include <platform/GlContext.h>
#include <platform/MessageQueue.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace tessera::platform::test {

// A class with the default procedure and a device context of each window's own.
constexpr const char* glClass = "tessera::test::gl";

// A shown 200 x 150 window at the screen's origin on a window thread of its own, with a 64 x 48 child at
// (10, 10) that has no pixel format yet; dc is the child's.
class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    tessera::test::WindowThread thread;
    tessera::test::InputDriver input;
    HWND window = nullptr;
    HWND child = nullptr;
    HDC dc = nullptr;
};

} // namespace tessera::platform::test
