#pragma once

#include <GL/glew.h>

namespace tessera::graphics3d {

// Small helpers of the GL code in this module. Entry points beyond OpenGL 1.1 come from the extension
// loader and may be null; these tests are made where the module needs them.
class GlSupport {
public:
    // Drains the error flag so that a later check sees only the errors of the calls it guards.
    static void clearErrors();
    // Whether GL reports an error; the flag is drained.
    static bool hasError();
    // Whether every OpenGL 2.0 program-object entry point the programmable shaders call is present.
    static bool hasProgramObjects();
};

} // namespace tessera::graphics3d
