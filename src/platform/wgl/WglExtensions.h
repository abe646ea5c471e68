#pragma once

#include "../win32/Win32Api.h"

#include <GL/gl.h>
#include <GL/wglext.h>

// Between the pixel-format and context files of the Win32 back end only.
namespace tessera::platform::wgl {

// The WGL extension calls, which the system hands out only while a context is current: they are fetched
// once per process with a legacy context of a hidden window of their own. Null where WGL lacks one.
struct Extensions {
    PFNWGLCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
    PFNWGLGETPIXELFORMATATTRIBIVARBPROC getPixelFormatAttribiv = nullptr;
    PFNWGLSWAPINTERVALEXTPROC swapInterval = nullptr;
    PFNWGLGETSWAPINTERVALEXTPROC getSwapInterval = nullptr;
    bool createContextProfile = false; // WGL_ARB_create_context_profile
    bool framebufferSRGB = false;      // WGL_ARB_framebuffer_sRGB or WGL_EXT_framebuffer_sRGB
    bool multisample = false;          // WGL_ARB_multisample
};

const Extensions& extensions();

} // namespace tessera::platform::wgl
