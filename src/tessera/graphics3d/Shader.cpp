/*
 * Takes a dying shader off the stack: concrete destructors call leaveShaderStack while unbind
 * still works; ~Shader can only clear the pointer.
 */
#include <tessera/graphics3d/Shader.h>

#include <tessera/graphics3d/Context.h>

namespace tessera::graphics3d {

Shader::~Shader()
{
    if (Context* context = Context::current())
        context->shaderStack.remove(this);
}

void Shader::leaveShaderStack()
{
    Context* context = Context::current();
    if (!context || context->shaderStack.current != this)
        return;
    unbind();
    context->shaderStack.remove(this);
}

} // namespace tessera::graphics3d
