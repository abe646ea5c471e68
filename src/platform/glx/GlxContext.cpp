/*
 * Makes, binds, swaps and destroys GLX contexts for X11 windows, and sets and reads their swap
 * interval. Every entry gets the X display from the connection it is given and holds a DisplayLoss
 * guard for the whole call. Creating a context, making it current and handling the interval also
 * run inside an ErrorTrap, because X reports a refused request as an error event rather than
 * through the return value. A context travels as a Context record, which the later calls cast back
 * to reach the GLX handle.
 */
#include "GlxPixelFormat.h"

#include "../x11/X11Connection.h"
#include "../x11/X11DisplayLoss.h"
#include "../x11/X11ErrorTrap.h"

#include <cstring>
#include <vector>

namespace tessera::platform::glx {

namespace {

// The record has no destructor of its own, so dropping it leaves the GLX context alive:
// destroyContext has to run first.
struct Context : windowing::NativeContext {
    GLXContext context = nullptr;
};

// Matches whole names only, since one extension's name may begin another's: a plain search for
// GLX_ARB_create_context would also hit GLX_ARB_create_context_profile. A hit counts when it
// starts the list or follows a space, and a space or the end comes after it. A null list gives
// false.
bool hasExtension(Display* display, int screen, const char* name)
{
    const char* list = glXQueryExtensionsString(display, screen);
    std::size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)); at += length) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

// A non-null address does not prove that the extension is supported, as GLX may hand out stubs for
// names it knows; callers therefore ask hasExtension first.
template <typename Function>
Function entryPoint(const char* name)
{
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Builds name and value pairs, leaving out what the request does not specify. A 3.3 core debug
// request gives major 3, minor 3, the core profile bit, the debug flag, then None.
std::vector<int> attributesOf(const GlContextRequest& request)
{
    std::vector<int> attributes;
    if (request.majorVersion > 0) {
        attributes.insert(attributes.end(), {GLX_CONTEXT_MAJOR_VERSION_ARB, request.majorVersion,
                                             GLX_CONTEXT_MINOR_VERSION_ARB, request.minorVersion});
    }
    if (request.profile != GlProfile::ANY) {
        attributes.insert(attributes.end(),
                          {GLX_CONTEXT_PROFILE_MASK_ARB, request.profile == GlProfile::CORE
                                                             ? GLX_CONTEXT_CORE_PROFILE_BIT_ARB
                                                             : GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB});
    }
    // GLX takes both options as bits of one value, where EGL has an attribute for each: debug (1)
    // and forward compatible (2) together give 3.
    int flags = (request.debug ? GLX_CONTEXT_DEBUG_BIT_ARB : 0) |
                (request.forwardCompatible ? GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB : 0);
    if (flags)
        attributes.insert(attributes.end(), {GLX_CONTEXT_FLAGS_ARB, flags});
    attributes.push_back(None);
    return attributes;
}

} // namespace

std::unique_ptr<windowing::NativeContext> createContextWith(windowing::Connection& shared,
                                                            const windowing::Format& format,
                                                            const GlContextRequest& request,
                                                            windowing::NativeContext* share)
{
    const x11::Connection& connection = x11::x11Of(shared);
    Display* display = connection.display();
    x11::DisplayLoss::Guard guard(display);
    if (guard.lost())
        return nullptr;
    // The profile mask belongs to an extension of its own, which is required only when the request
    // names a profile.
    if (!hasExtension(display, connection.screen(), "GLX_ARB_create_context") ||
        (request.profile != GlProfile::ANY &&
         !hasExtension(display, connection.screen(), "GLX_ARB_create_context_profile")))
        return nullptr;
    auto create = entryPoint<PFNGLXCREATECONTEXTATTRIBSARBPROC>("glXCreateContextAttribsARB");
    if (!create)
        return nullptr;
    // NOTE: a request the driver cannot meet is answered with an X error (BadMatch, GLXBadFBConfig), which
    // would otherwise end the process.
    x11::ErrorTrap trap(display);
    GLXFBConfig config = fbConfigOf(connection, configOf(format));
    GLXContext context = nullptr;
    if (config) {
        std::vector<int> attributes = attributesOf(request);
        // The cast relies on the shared context coming from this back end. Null makes a context
        // that shares with none.
        GLXContext with = share ? static_cast<Context*>(share)->context : nullptr;
        context = create(display, config, with, True, attributes.data());
    }
    // The trap is asked first, so it is synced even when no context came back. A handle can exist
    // although the server reported an error; it is destroyed here rather than leaked.
    if (trap.sync() || !context) {
        if (context)
            glXDestroyContext(display, context);
        return nullptr;
    }
    auto record = std::make_unique<Context>();
    record->context = context;
    return record;
}

// NOTE: GLX's own list names the swap controls the client library has, also where the server lacks them
// (Xvfb): the interval is then not set, and is not read back either.
bool setSwapInterval(windowing::Connection& shared, windowing::WindowState& window, int interval)
{
    const x11::Connection& connection = x11::x11Of(shared);
    Display* display = connection.display();
    x11::DisplayLoss::Guard guard(display);
    if (guard.lost())
        return false;
    x11::ErrorTrap trap(display);
    if (hasExtension(display, connection.screen(), "GLX_EXT_swap_control")) {
        if (auto set = entryPoint<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT")) {
            set(display, x11::xidOf(window), interval);
            // The errors are collected before the interval is read back, and success needs both:
            // no error, and a drawable that reports the interval asked for.
            return trap.sync() == 0 && getSwapInterval(shared, window) == interval;
        }
    }
    // Reached when the EXT control or its entry point is absent. This function takes no window: it
    // acts on the context current on the calling thread, and returns 0 for success.
    if (hasExtension(display, connection.screen(), "GLX_MESA_swap_control")) {
        if (auto set = entryPoint<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA"))
            return set(static_cast<unsigned>(interval)) == 0 && trap.sync() == 0;
    }
    return false;
}

// Gives -1 when the interval cannot be told: display lost, X error, or neither control present.
// The EXT value belongs to the window, the MESA one to the current context.
int getSwapInterval(windowing::Connection& shared, windowing::WindowState& window)
{
    const x11::Connection& connection = x11::x11Of(shared);
    Display* display = connection.display();
    x11::DisplayLoss::Guard guard(display);
    if (guard.lost())
        return -1;
    if (hasExtension(display, connection.screen(), "GLX_EXT_swap_control")) {
        x11::ErrorTrap trap(display);
        unsigned value = 0;
        glXQueryDrawable(display, x11::xidOf(window), GLX_SWAP_INTERVAL_EXT, &value);
        return trap.sync() ? -1 : static_cast<int>(value);
    }
    if (hasExtension(display, connection.screen(), "GLX_MESA_swap_control")) {
        if (auto get = entryPoint<PFNGLXGETSWAPINTERVALMESAPROC>("glXGetSwapIntervalMESA"))
            return get();
    }
    return -1;
}

std::unique_ptr<windowing::NativeContext> createContext(windowing::Connection& shared, const windowing::Format& format)
{
    const x11::Connection& connection = x11::x11Of(shared);
    Display* display = connection.display();
    x11::DisplayLoss::Guard guard(display);
    if (guard.lost())
        return nullptr;
    x11::ErrorTrap trap(display);
    GLXContext context = createContextOf(connection, configOf(format));
    // As in createContextWith, a handle that came with an X error is destroyed and null is
    // returned.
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
    if (guard.lost())
        return false;
    x11::ErrorTrap trap(display);
    Bool bound = glXMakeCurrent(display, x11::xidOf(window), static_cast<Context&>(context).context);
    // The trap is synced whatever glXMakeCurrent returned, and an X error overrides a True from
    // it.
    return !trap.sync() && bound;
}

void releaseCurrent(windowing::Connection& shared)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    glXMakeCurrent(display, None, nullptr);
}

// glXSwapBuffers has no result, so true says only that the swap was requested.
bool swapBuffers(windowing::Connection& shared, windowing::WindowState& window)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    glXSwapBuffers(display, x11::xidOf(window));
    return true;
}

// GLX puts off the destruction of a context that is still current until it is released. The record
// itself stays with the caller.
void destroyContext(windowing::Connection& shared, windowing::NativeContext& context)
{
    Display* display = x11::x11Of(shared).display();
    x11::DisplayLoss::Guard guard(display);
    glXDestroyContext(display, static_cast<Context&>(context).context);
}

} // namespace tessera::platform::glx
