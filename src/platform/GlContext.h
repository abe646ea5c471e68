#pragma once

#include <platform/Handles.h>

// Legacy (compatibility) OpenGL rendering contexts for windows that have a pixel format.
namespace tessera::platform {

// A context for the format of the device context's window; null when the window has no format or the
// display refuses the context.
HGLRC createContext(HDC deviceContext);
// Makes the context not current first when it is current on the calling thread.
BOOL deleteContext(HGLRC context);
// Binds the context to the device context's window on the calling thread; (null, null) unbinds. Fails,
// leaving the binding unchanged, when the window is gone, its format is not the context's, or the context
// is current on another thread.
BOOL makeCurrent(HDC deviceContext, HGLRC context);
HGLRC getCurrentContext();
HDC getCurrentDC();
BOOL swapBuffers(HDC deviceContext);
// Whether the window that the calling thread's current context draws to is gone: destroyed by this program,
// or by another client as the display server says now, before its notice has been read. False when no
// context is current. It asks the server: for explaining a GL error, not for every frame.
BOOL isCurrentDrawableLost();

} // namespace tessera::platform
