/*
 * Switches fixed-function lighting on and off around drawing, directly or through a command list.
 * The flags decide everything: without LIGHTING the other two are ignored, so 0x6 sends nothing.
 */
#include <tessera/graphics3d/FixedShader.h>

#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Context.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

FixedShader::FixedShader(int flags) : flags(flags)
{
}

FixedShader::~FixedShader()
{
    leaveShaderStack();
}

void FixedShader::bind()
{
    // Comes before the flag test, so a core profile is refused even without lighting.
    Context::requireFixedPipeline(getClassName().getText());
    if (!(flags & LIGHTING))
        return;
    glEnable(GL_LIGHTING);
    // Both settings are sent even when 0, since unbind leaves them as they were and an earlier
    // shader's values would persist.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, (flags & LOCAL_VIEWER) ? 1 : 0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, (flags & TWO_SIDED) ? 1 : 0);
}

void FixedShader::unbind()
{
    if (flags & LIGHTING)
        glDisable(GL_LIGHTING);
}

void FixedShader::recordBind(CommandList& list)
{
    if (!(flags & LIGHTING))
        return;
    list.record(glEnable, GLenum(GL_LIGHTING));
    list.record(glLightModeli, GLenum(GL_LIGHT_MODEL_LOCAL_VIEWER), GLint((flags & LOCAL_VIEWER) ? 1 : 0));
    list.record(glLightModeli, GLenum(GL_LIGHT_MODEL_TWO_SIDE), GLint((flags & TWO_SIDED) ? 1 : 0));
}

void FixedShader::recordUnbind(CommandList& list)
{
    if (flags & LIGHTING)
        list.record(glDisable, GLenum(GL_LIGHTING));
}

} // namespace tessera::graphics3d
