/*
 * Records which light holds each GL light slot, enabling a slot when it is first taken and
 * disabling it when its light is removed.
 */
#include <tessera/graphics3d/LightStack.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/Light.h>

#include <tessera/graphics3d/GlSupport.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

void LightStack::set(int index, Light* light)
{
    // Setting the light a slot already holds sends nothing, so changed light fields do not reach
    // GL this way.
    if (!light || index < 0 || index >= SLOTS || light == lights[index])
        return;
    Context::requireFixedPipeline(getClassName().getText());
    bool wasEmpty = lights[index] == nullptr;
    lights[index] = light;
    if (wasEmpty)
        GL_CHECK(glEnable(GL_LIGHT0 + index));
    light->apply(index);
}

void LightStack::remove(const Light* light)
{
    for (int i = 0; i < SLOTS; ++i)
        if (lights[i] == light) {
            lights[i] = nullptr;
            GL_CHECK(glDisable(GL_LIGHT0 + i));
        }
}

} // namespace tessera::graphics3d
