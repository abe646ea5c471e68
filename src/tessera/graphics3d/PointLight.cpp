/*
 * Gives a point light its starting colours and, each time it is applied, loads its state into one
 * light slot of GL's fixed pipeline.
 */
#include <tessera/graphics3d/PointLight.h>

#include <tessera/graphics3d/Context.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

PointLight::PointLight()
{
    ambient = {0.1f, 0.1f, 0.1f, 0.0f};
    diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    specular = {1.0f, 1.0f, 1.0f, 0.0f};
}

void PointLight::apply(int index)
{
    Context::requireFixedPipeline(getClassName().getText());
    GLenum light = GL_LIGHT0 + index;
    const float homogeneous[4] = {position.x, position.y, position.z, 1.0f};
    glLightfv(light, GL_AMBIENT, ambient.getData());
    glLightfv(light, GL_DIFFUSE, diffuse.getData());
    glLightfv(light, GL_SPECULAR, specular.getData());
    glLightfv(light, GL_POSITION, homogeneous);
    glLightf(light, GL_CONSTANT_ATTENUATION, constantAttenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, linearAttenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
    // The slot keeps what an earlier light left in it, so the cone is switched off on each call: a
    // cutoff of 180 degrees makes the light shine in every direction.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
}

} // namespace tessera::graphics3d
