#pragma once

// Shared by the model tests: a perspective looking down -z, a parameter buffer holding a matrix, and
// comparisons of frames.

#include "support/GeometryGlFixture.h"

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/Model.h>
#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/object/Pointer.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace models_test {

// Row-major rotation about y by a, then about x by b, with a translation.
inline std::vector<float> placement(float a, float b, float tx, float ty, float tz)
{
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // Rx(b) · Ry(a)
    return {ca, 0.0f, sa, tx, sb * sa, cb, -sb * ca, ty, -cb * sa, sb, cb * ca, tz, 0.0f, 0.0f, 0.0f, 1.0f};
}

inline tessera::Pointer<tessera::graphics3d::ParameterBuffer> parametersFor(const tessera::graphics3d::Model& model,
                                                                            const std::vector<float>& matrix)
{
    auto buffer =
        tessera::Pointer<tessera::graphics3d::ParameterBuffer>::adopt(model.getParameterFormat()->createBuffer());
    std::memcpy(buffer->data(), matrix.data(), 16 * sizeof(float));
    return buffer;
}

// A 90° frustum from 1 to 500 and a cleared frame.
inline void beginFrame(int width, int height)
{
    tessera::graphics3d::Context* context = tessera::graphics3d::Context::current();
    glViewport(0, 0, width, height);
    context->matrixStack.setMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 500.0);
    context->matrixStack.setMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A directional white light fixed relative to the viewer.
inline void lightFromViewer()
{
    tessera::graphics3d::Context::current()->matrixStack.setMode(GL_MODELVIEW);
    glLoadIdentity();
    const float direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
}

inline int countDifferent(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 3) != 0;
    return n;
}

} // namespace models_test
