/*
 * Ties a light's destruction to the current context's light stack, whose slots hold plain
 * pointers.
 */
#include <tessera/graphics3d/Light.h>

#include <tessera/graphics3d/Context.h>

namespace tessera::graphics3d {

Light::~Light()
{
    if (Context* context = Context::current())
        context->lightStack.remove(this);
}

} // namespace tessera::graphics3d
