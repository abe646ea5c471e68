#include "GlxPixelFormat.h"

#include "../x11/X11Connection.h"
#include "../x11/X11DisplayLoss.h"
#include "../x11/X11ErrorTrap.h"

namespace tessera::platform::glx {

namespace {

struct Context : windowing::NativeContext {
    GLXContext context = nullptr;
};

} // namespace

std::unique_ptr<windowing::NativeContext> createContext(windowing::Connection& shared, const windowing::Format& format)
{
    const x11::Connection& connection = x11::x11Of(shared);
    Display* display = connection.display();
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    GLXContext context = createContextOf(connection, configOf(format));
    if (trap.sync() || !context) {
        if (context)
            glXDestroyContext(display, context);
        return nullptr;
    }
    auto record = std::make_unique<Context>();
    record->context = context;
    return record;
}

bool makeCurrent(windowing::Connection& shared, windowing::NativeContext& context, windowing::WindowState& window)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    Bool bound = glXMakeCurrent(display, x11::xidOf(window), static_cast<Context&>(context).context);
    return !trap.sync() && bound;
}

void releaseCurrent(windowing::Connection& shared)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    glXMakeCurrent(display, None, nullptr);
}

bool swapBuffers(windowing::Connection& shared, windowing::WindowState& window)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    glXSwapBuffers(display, x11::xidOf(window));
    return true;
}

void destroyContext(windowing::Connection& shared, windowing::NativeContext& context)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    glXDestroyContext(display, static_cast<Context&>(context).context);
}

} // namespace tessera::platform::glx
