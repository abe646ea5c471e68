/*
 * Selects the GL matrix mode through a cache and loads row-major matrices in the column-major
 * order GL stores.
 */
#include <tessera/graphics3d/MatrixStack.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

void MatrixStack::setMode(std::uint32_t newMode)
{
    Context::requireFixedPipeline("MatrixStack");
    // The cache starts at 0, which is no GL matrix mode, so the first selection reaches GL.
    if (newMode == mode)
        return;
    mode = newMode;
    GL_CHECK(glMatrixMode(mode));
}

void MatrixStack::loadRowMajor(const float m[16])
{
    Context::requireFixedPipeline("MatrixStack");
    if (glLoadTransposeMatrixf) {
        GL_CHECK(glLoadTransposeMatrixf(m));
        return;
    }
    float columnMajor[16];
    // Row 0, column 3 moves from m[3] to columnMajor[12].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            columnMajor[4 * column + row] = m[4 * row + column];
    GL_CHECK(glLoadMatrixf(columnMajor));
}

} // namespace tessera::graphics3d
