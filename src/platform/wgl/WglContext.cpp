/*
 * Creates, switches and deletes OpenGL contexts through WGL, and controls how frames are swapped.
 * A device context needs its pixel format set before either create function will accept it. A
 * context then has to be made current before the swap interval can be set or read. The
 * attribute-based creation and the swap interval go through the table from wgl::extensions(),
 * which is filled on first use.
 */
#include "WglExtensions.h"
#include "WglWindowState.h"

#include <vector>

namespace tessera::platform {

using wgl::native;
using wgl::portable;

namespace {

::HGLRC nativeContext(HGLRC context)
{
    return win32::handle_cast<::HGLRC>(context);
}

// NOTE: a context current on a thread that ends stays taken under Wine: no other thread can make it
// current, nor delete it, ever after. A thread that made a context current lets it go when it ends.
void WINAPI releaseAtThreadEnd(void*)
{
    if (::wglGetCurrentContext())
        ::wglMakeCurrent(nullptr, nullptr);
}

// The slot is shared by the process, but each thread keeps its own value in it, so the callback
// runs for just those threads that marked themselves here. The last error is put back because
// FlsGetValue overwrites it even on success.
void releaseWhenThreadEnds()
{
    static const ::DWORD slot = ::FlsAlloc(releaseAtThreadEnd);
    if (slot == FLS_OUT_OF_INDEXES)
        return;
    ::DWORD saved = ::GetLastError();
    // Only a value that is not null has its callback run.
    if (!::FlsGetValue(slot))
        ::FlsSetValue(slot, reinterpret_cast<void*>(1));
    ::SetLastError(saved);
}

} // namespace

HGLRC createContext(HDC deviceContext)
{
    if (!deviceContext || ::GetPixelFormat(native(deviceContext)) == 0)
        return nullptr;
    return win32::handle_cast<HGLRC>(::wglCreateContext(native(deviceContext)));
}

// Null means that the pixel format is unset, a needed extension is absent or the driver refused.
// The thread's last error is left as it was, so it does not tell which.
HGLRC createContextWith(HDC deviceContext, const GlContextRequest& request)
{
    const wgl::Extensions& wglext = wgl::extensions();
    if (!deviceContext || ::GetPixelFormat(native(deviceContext)) == 0 || !wglext.createContextAttribs ||
        (request.profile != GlProfile::ANY && !wglext.createContextProfile))
        return nullptr;
    // Name and value pairs: version 3.3, core and debug give MAJOR, 3, MINOR, 3, PROFILE_MASK,
    // CORE_BIT, FLAGS, DEBUG_BIT, 0.
    std::vector<int> attributes;
    if (request.majorVersion > 0) {
        attributes.insert(attributes.end(), {WGL_CONTEXT_MAJOR_VERSION_ARB, request.majorVersion,
                                             WGL_CONTEXT_MINOR_VERSION_ARB, request.minorVersion});
    }
    if (request.profile != GlProfile::ANY) {
        attributes.insert(attributes.end(),
                          {WGL_CONTEXT_PROFILE_MASK_ARB, request.profile == GlProfile::CORE
                                                             ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB
                                                             : WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB});
    }
    int flags = (request.debug ? WGL_CONTEXT_DEBUG_BIT_ARB : 0) |
                (request.forwardCompatible ? WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB : 0);
    if (flags)
        attributes.insert(attributes.end(), {WGL_CONTEXT_FLAGS_ARB, flags});
    // The zero ends the list; a request that asks for nothing special is just this zero.
    attributes.push_back(0);
    ::DWORD saved = ::GetLastError();
    ::HGLRC made = wglext.createContextAttribs(native(deviceContext), nativeContext(request.share), attributes.data());
    ::SetLastError(saved);
    return win32::handle_cast<HGLRC>(made);
}

BOOL deleteContext(HGLRC context)
{
    if (!context)
        return FALSE;
    if (::wglGetCurrentContext() == nativeContext(context))
        ::wglMakeCurrent(nullptr, nullptr);
    return ::wglDeleteContext(nativeContext(context));
}

BOOL makeCurrent(HDC deviceContext, HGLRC context)
{
    if (!::wglMakeCurrent(native(deviceContext), nativeContext(context)))
        return FALSE;
    // Only after success, and not for a null context, which merely releases the current one.
    if (context)
        releaseWhenThreadEnds();
    return TRUE;
}

HGLRC getCurrentContext()
{
    return win32::handle_cast<HGLRC>(::wglGetCurrentContext());
}

HDC getCurrentDC()
{
    return portable(::wglGetCurrentDC());
}

BOOL swapBuffers(HDC deviceContext)
{
    return ::SwapBuffers(native(deviceContext));
}

BOOL setSwapInterval(int interval)
{
    const wgl::Extensions& wglext = wgl::extensions();
    // The interval belongs to the current context's drawable, so without a context there is
    // nothing to set.
    if (interval < 0 || !::wglGetCurrentContext() || !wglext.swapInterval)
        return FALSE;
    return wglext.swapInterval(interval) ? TRUE : FALSE;
}

int getSwapInterval()
{
    const wgl::Extensions& wglext = wgl::extensions();
    // -1 means unknown; setSwapInterval refuses negative values, so it cannot be mistaken for an
    // interval set there.
    if (!::wglGetCurrentContext() || !wglext.getSwapInterval)
        return -1;
    return wglext.getSwapInterval();
}

BOOL isCurrentDrawableLost()
{
    if (!::wglGetCurrentContext())
        return FALSE;
    ::HDC deviceContext = ::wglGetCurrentDC();
    ::HWND window = deviceContext ? ::WindowFromDC(deviceContext) : nullptr;
    // Also TRUE for a device context that belongs to no window, such as a memory one.
    return !window || !::IsWindow(window) ? TRUE : FALSE;
}

} // namespace tessera::platform
