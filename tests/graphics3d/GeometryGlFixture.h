#pragma once

// A real X window with a GLX context made current on the test's thread, until the window module can
// provide one. Tests that need GL derive their fixture from this.

#include <tessera/graphics3d/Context.h>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <vector>

class GeometryGlFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 64;

    // One window and context for the whole test binary: the render context of this thread is made once.
    static void SetUpTestSuite()
    {
        if (display)
            return;
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                  GLX_DEPTH_SIZE, 24, GLX_DOUBLEBUFFER, True, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count == 0)
            return;
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0]);
        XSetWindowAttributes windowAttributes{};
        Window root = RootWindow(display, visual->screen);
        windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        window = XCreateWindow(display, root, 0, 0, WIDTH, HEIGHT, 0, visual->depth, InputOutput, visual->visual,
                               CWColormap, &windowAttributes);
        XMapWindow(display, window);
        context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(visual);
        XFree(configs);
        if (!context || !glXMakeCurrent(display, window, context))
            return;
        // The render context of this thread runs the extension loader.
        tessera::graphics3d::Context::current();
        ready = true;
    }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << "no X display with GLX (DISPLAY unset or no Xvfb?)";
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // The frame's pixels, bottom row first, RGBA.
    static std::vector<unsigned char> readPixels()
    {
        std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static const unsigned char* pixelAt(const std::vector<unsigned char>& pixels, int x, int y)
    {
        return &pixels[(y * WIDTH + x) * 4];
    }

    static inline Display* display = nullptr;
    static inline Window window = 0;
    static inline GLXContext context = nullptr;
    static inline bool ready = false;
};
