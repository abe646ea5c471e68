/*
 * Keeps one GL window with a current context for the whole process, made on the first call. Later
 * calls ignore their sizes and return the first result, even a failure.
 */
#include "GeometryGlFixture.h"

#include "GlWindow.h"

#include <platform/GlContext.h>

namespace platform = tessera::platform;

namespace {

struct CurrentGlWindow {
    tessera::test::GlWindow surface;
    platform::HGLRC context = nullptr;
    bool open = false;

    CurrentGlWindow(int width, int height) : surface(width, height, tessera::test::glRequest(24, 8, 24, 0))
    {
        if (!surface.ready())
            return;
        context = platform::createContext(surface.deviceContext);
        open = context && platform::makeCurrent(surface.deviceContext, context);
    }

    ~CurrentGlWindow()
    {
        // Runs before the surface member is destroyed, so the context is released and deleted
        // while its window still exists.
        if (context) {
            platform::makeCurrent(nullptr, nullptr);
            platform::deleteContext(context);
        }
    }
};

} // namespace

bool openGeometryGlWindow(int width, int height)
{
    static CurrentGlWindow glWindow(width, height);
    return glWindow.open;
}
