/*
 * Finds out which WGL extensions the system offers and fetches their entry points. The first call
 * of extensions() runs load(), which makes a hidden window with a legacy context, makes it current
 * and lets fetch() fill the table. Afterwards the caller's own context is made current again and
 * the temporary objects are destroyed. The result is kept for the life of the process, so a failed
 * first attempt is not repeated.
 */
#include "WglExtensions.h"

#include <cstring>
#include <string>

namespace tessera::platform::wgl {

namespace {

// Matches whole names only, as one extension's name can begin another's. In
// "WGL_ARB_create_context_profile WGL_ARB_create_context" the first hit for the 22-letter
// "WGL_ARB_create_context" is followed by '_' and is passed over; the second follows a space and
// ends the list, so it counts. A null list holds nothing.
bool listed(const char* list, const char* name)
{
    std::size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)); at += length) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

template <typename Function>
Function entryPoint(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::wglGetProcAddress(name)));
}

// Reads the calls while the bootstrap context is current.
void fetch(::HDC deviceContext, Extensions& found)
{
    // The list is itself an extension call; without it the list stays null and every check below
    // answers false.
    auto extensionsString = entryPoint<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB");
    const char* list = extensionsString ? extensionsString(deviceContext) : nullptr;
    if (listed(list, "WGL_ARB_create_context"))
        found.createContextAttribs = entryPoint<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
    if (listed(list, "WGL_ARB_pixel_format"))
        found.getPixelFormatAttribiv = entryPoint<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>("wglGetPixelFormatAttribivARB");
    if (listed(list, "WGL_EXT_swap_control")) {
        found.swapInterval = entryPoint<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
        found.getSwapInterval = entryPoint<PFNWGLGETSWAPINTERVALEXTPROC>("wglGetSwapIntervalEXT");
    }
    found.createContextProfile = listed(list, "WGL_ARB_create_context_profile");
    found.framebufferSRGB = listed(list, "WGL_ARB_framebuffer_sRGB") || listed(list, "WGL_EXT_framebuffer_sRGB");
    found.multisample = listed(list, "WGL_ARB_multisample");
}

Extensions load()
{
    Extensions found;
    static const wchar_t* const CLASS_NAME = L"tessera-wgl-bootstrap";
    ::WNDCLASSW windowClass{};
    windowClass.style = 0x20; // its own device context
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = CLASS_NAME;
    ::RegisterClassW(&windowClass);
    ::HWND window =
        ::CreateWindowExW(0, CLASS_NAME, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, windowClass.hInstance, nullptr);
    // From here on, each failure returns the table as it stands, with null calls and false flags.
    if (!window)
        return found;
    ::HDC deviceContext = ::GetDC(window);
    ::PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;
    int format = ::ChoosePixelFormat(deviceContext, &request);
    // A window's pixel format can be set only once, which is why this is done on a throwaway
    // window and not on the caller's.
    if (format && ::SetPixelFormat(deviceContext, format, &request)) {
        if (::HGLRC context = ::wglCreateContext(deviceContext)) {
            ::HDC previousDC = ::wglGetCurrentDC();
            ::HGLRC previous = ::wglGetCurrentContext();
            if (::wglMakeCurrent(deviceContext, context))
                fetch(deviceContext, found);
            ::wglMakeCurrent(previousDC, previous);
            ::wglDeleteContext(context);
        }
    }
    ::ReleaseDC(window, deviceContext);
    ::DestroyWindow(window);
    return found;
}

} // namespace

const Extensions& extensions()
{
    // Initialisation of a local static is thread-safe: threads that arrive together wait for one
    // load().
    static const Extensions found = load();
    return found;
}

} // namespace tessera::platform::wgl
