/*
 * Sends a raster mode's fields to GL as one full set. Each test is switched on or off explicitly,
 * so the result does not depend on which mode was applied before. Destruction takes the mode out
 * of the current context's mode stack, which holds it uncounted and would otherwise keep a
 * dangling pointer.
 */
#include <tessera/graphics3d/Mode.h>

#include <tessera/graphics3d/Context.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

namespace {

void setTest(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

Mode::~Mode()
{
    if (Context* context = Context::current())
        context->modeStack.remove(this);
}

void Mode::apply()
{
    if (needsFixedPipeline())
        Context::requireFixedPipeline(getClassName().getText());
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    setTest(GL_DEPTH_TEST, depthFunc != OFF);
    if (depthFunc != OFF)
        glDepthFunc(static_cast<GLenum>(depthFunc));
    glDepthMask(depthWrite);
    glDepthRange(depthNear, depthFar);
    setTest(GL_STENCIL_TEST, stencilFunc != OFF);
    if (stencilFunc != OFF)
        glStencilFunc(static_cast<GLenum>(stencilFunc), stencilRef, stencilMask);
    glStencilMask(stencilWriteMask);
    glStencilOp(stencilFail, stencilDepthFail, stencilPass);
    // With GL_FUNC_ADD, GL_ONE and GL_ZERO give the source colour unchanged, so that pair turns
    // blending off; GL_ONE with GL_ONE turns it on.
    bool blending = !(blendSrc == GL_ONE && blendDst == GL_ZERO);
    setTest(GL_BLEND, blending);
    if (blending)
        glBlendFunc(blendSrc, blendDst);
    // GLEW leaves these entry points null where the driver lacks them; the field is then skipped.
    if (glBlendEquationEXT)
        glBlendEquationEXT(blendEquation);
    if (glBlendColorEXT)
        glBlendColorEXT(blendColour.x, blendColour.y, blendColour.z, blendColour.w);
    // A core-profile context has no alpha test to switch off.
    Context* context = Context::current();
    if (context && context->isCoreProfile())
        return;
    setTest(GL_ALPHA_TEST, alphaFunc != OFF);
    if (alphaFunc != OFF)
        glAlphaFunc(static_cast<GLenum>(alphaFunc), alphaRef);
}

} // namespace tessera::graphics3d
