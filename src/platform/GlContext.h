#pragma once

#include <platform/Handles.h>

// OpenGL rendering contexts for windows that have a pixel format: legacy (compatibility) ones, and ones of
// a requested version, profile and flags that may share their objects with another context.
namespace tessera::platform {

enum class GlProfile {
    ANY,          // what the display gives: compatibility where it has the profile
    CORE,         // the core profile, without the fixed pipeline
    COMPATIBILITY // the compatibility profile
};

// What a context is to be, beyond the window's pixel format.
struct GlContextRequest {
    // The lowest version the context must have; 0.0 asks for none.
    int majorVersion = 0;
    int minorVersion = 0;
    GlProfile profile = GlProfile::ANY;
    // Leaves out what the version deprecates.
    bool forwardCompatible = false;
    // GL reports its messages to a debug callback.
    bool debug = false;
    // The context whose textures, buffers, shaders and programs the new one shares; null for none.
    HGLRC share = nullptr;
};

// A context for the format of the device context's window; null when the window has no format or the
// display refuses the context.
HGLRC createContext(HDC deviceContext);
// A context for the format of the device context's window as the request asks; null when the window has
// no format or the display cannot make such a context (a version it lacks, no attribute-list creation, a
// share context it cannot share with).
HGLRC createContextWith(HDC deviceContext, const GlContextRequest& request);
// Makes the context not current first when it is current on the calling thread.
BOOL deleteContext(HGLRC context);
// Binds the context to the device context's window on the calling thread; (null, null) unbinds. Fails,
// leaving the binding unchanged, when the window is gone, its format is not the context's, or the context
// is current on another thread.
BOOL makeCurrent(HDC deviceContext, HGLRC context);
HGLRC getCurrentContext();
HDC getCurrentDC();
BOOL swapBuffers(HDC deviceContext);
// How many display refreshes a swap of the calling thread's current context waits for (0 for none);
// FALSE, changing nothing, when the display has no swap control or no context is current.
BOOL setSwapInterval(int interval);
// The swap interval of the calling thread's current context, -1 when the display cannot tell it.
int getSwapInterval();
// Whether the window that the calling thread's current context draws to is gone: destroyed by this program,
// or by another client as the display server says now, before its notice has been read. False when no
// context is current. It asks the server: for explaining a GL error, not for every frame.
BOOL isCurrentDrawableLost();

} // namespace tessera::platform
