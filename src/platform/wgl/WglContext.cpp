#include "WglWindowState.h"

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

BOOL isCurrentDrawableLost()
{
    if (!::wglGetCurrentContext())
        return FALSE;
    ::HDC deviceContext = ::wglGetCurrentDC();
    ::HWND window = deviceContext ? ::WindowFromDC(deviceContext) : nullptr;
    return !window || !::IsWindow(window) ? TRUE : FALSE;
}

} // namespace tessera::platform
