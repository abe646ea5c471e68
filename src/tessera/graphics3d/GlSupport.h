#pragma once

#include <GL/glew.h>

namespace tessera::graphics3d {

// Small helpers of the GL code in this module. Entry points beyond OpenGL 1.1 come from the extension
// loader and may be null; these tests are made where the module needs them.
class GlSupport {
public:
    // Drains the error flags so that a later check sees only the errors of the calls it guards.
    static void clearErrors();
    // Whether GL reports an error; the flags are drained.
    static bool hasError();
    // The first error GL reports (GL_NO_ERROR for none); the flags are drained.
    static GLenum takeError();
    // The enum's name ("GL_INVALID_VALUE"), for messages.
    static const char* errorName(GLenum error);
    // Whether every OpenGL 2.0 program-object entry point the programmable shaders call is present.
    static bool hasProgramObjects();
    // Ends the process, naming the call, the error and the place, when the call just raised a GL error:
    // what GL_CHECK does in debug builds. An error while the window the context draws to is gone is the
    // driver's answer to the lost window, not a fault of the call: it is drained and nothing ends.
    static void checkCall(const char* call, const char* file, int line);
};

} // namespace tessera::graphics3d

// GL_CHECK(glEnable(GL_CULL_FACE)); makes the call and, in debug builds, stops at a GL error it raised,
// naming it. Release builds keep only the call.
#ifndef NDEBUG
#define GL_CHECK(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
        ::tessera::graphics3d::GlSupport::checkCall(#call, __FILE__, __LINE__);                                        \
    } while (false)
#else
#define GL_CHECK(call) call
#endif
