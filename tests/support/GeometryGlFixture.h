#pragma once

// A window and a GL context of the platform layer made current on the test's thread once for the whole
// test binary and torn down when it exits, so that leak checking sees nothing left over. Tests that draw
// without caring for GL's initial state derive their fixture from this.

#include "GlWindow.h"

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <vector>

// Opens the window and makes its context current once per test binary; false without a usable display.
bool openGeometryGlWindow(int width, int height);

class GeometryGlFixture : public ::testing::Test, protected tessera::test::FramePixels<64, 64> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openGeometryGlWindow(WIDTH, HEIGHT)) << "no X display with GLX (DISPLAY unset or no Xvfb?)";
        // The render context of this thread runs the extension loader.
        ASSERT_NE(tessera::graphics3d::Context::current(), nullptr);
        tessera::graphics3d::GlSupport::clearErrors();
    }
};
