#pragma once

// One real window on the X display for the whole test binary and, for every test, a fresh GL context made
// current on the test's thread through the platform layer, so that each test starts from a new render
// context with empty caches and GL's initial state.

#include "GlWindow.h"

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>

#include <platform/GlContext.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <vector>

class RenderGlFixture : public ::testing::Test, protected tessera::test::FramePixels<64, 64> {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new GL context for the test window (not made current).
    static tessera::platform::HGLRC createGlContext();
    static void deleteGlContext(tessera::platform::HGLRC gl);

    static GLint integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

    static inline tessera::platform::HWND window = nullptr;
    static inline tessera::platform::HDC deviceContext = nullptr;
    static inline bool ready = false;

    tessera::platform::HGLRC gl = nullptr;
    tessera::graphics3d::Context* context = nullptr;
};
