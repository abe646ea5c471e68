/*
 * A material being destroyed withdraws from the current context's material stack, which holds it
 * uncounted.
 */
#include <tessera/graphics3d/Material.h>

#include <tessera/graphics3d/Context.h>

namespace tessera::graphics3d {

Material::~Material()
{
    if (Context* context = Context::current())
        context->materialStack.remove(this);
}

} // namespace tessera::graphics3d
