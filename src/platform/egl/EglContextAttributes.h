#pragma once

#include <platform/GlContext.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <vector>

// What the EGL back ends (headless, Wayland) ask of eglCreateContext for a context request.
namespace tessera::platform::egl {

// The attribute list for the request, ended by EGL_NONE; nothing but EGL_NONE for the display's default.
inline std::vector<EGLint> contextAttributes(const GlContextRequest& request)
{
    std::vector<EGLint> attributes;
    if (request.majorVersion > 0) {
        attributes.insert(attributes.end(), {EGL_CONTEXT_MAJOR_VERSION, request.majorVersion, EGL_CONTEXT_MINOR_VERSION,
                                             request.minorVersion});
    }
    if (request.profile != GlProfile::ANY) {
        attributes.insert(attributes.end(),
                          {EGL_CONTEXT_OPENGL_PROFILE_MASK, request.profile == GlProfile::CORE
                                                                ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT
                                                                : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT});
    }
    if (request.debug)
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE});
    if (request.forwardCompatible)
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE});
    attributes.push_back(EGL_NONE);
    return attributes;
}

} // namespace tessera::platform::egl
