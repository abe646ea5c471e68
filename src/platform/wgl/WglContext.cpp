#include "WglWindowState.h"

namespace tessera::platform {

using wgl::native;
using wgl::portable;

namespace {

::HGLRC nativeContext(HGLRC context)
{
    return win32::handle_cast<::HGLRC>(context);
}

} // namespace

HGLRC createContext(HDC deviceContext)
{
    if (!deviceContext || ::GetPixelFormat(native(deviceContext)) == 0)
        return nullptr;
    return win32::handle_cast<HGLRC>(::wglCreateContext(native(deviceContext)));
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
    return ::wglMakeCurrent(native(deviceContext), nativeContext(context));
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

} // namespace tessera::platform
