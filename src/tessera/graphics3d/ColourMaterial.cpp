/*
 * Sends a material's colours and shininess to fixed-function OpenGL, either at once or as entries
 * in a command list. Both methods issue the same seven calls in the same order, so a change to one
 * belongs in the other too.
 */
#include <tessera/graphics3d/ColourMaterial.h>

#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Context.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

void ColourMaterial::apply()
{
    Context::requireFixedPipeline(getClassName().getText());
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.getData());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse.getData());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular.getData());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission.getData());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    // Selects which properties follow the current colour; this takes effect only while
    // GL_COLOR_MATERIAL is enabled, which is not done here.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor4fv(ambient.getData());
}

bool ColourMaterial::record(CommandList& list)
{
    // The list keeps the pointer, not the four floats, whereas shininess is stored by value.
    list.record(glMaterialfv, GLenum(GL_FRONT_AND_BACK), GLenum(GL_AMBIENT), ambient.getData());
    list.record(glMaterialfv, GLenum(GL_FRONT_AND_BACK), GLenum(GL_DIFFUSE), diffuse.getData());
    list.record(glMaterialfv, GLenum(GL_FRONT_AND_BACK), GLenum(GL_SPECULAR), specular.getData());
    list.record(glMaterialfv, GLenum(GL_FRONT_AND_BACK), GLenum(GL_EMISSION), emission.getData());
    list.record(glMaterialf, GLenum(GL_FRONT_AND_BACK), GLenum(GL_SHININESS), shininess);
    list.record(glColorMaterial, GLenum(GL_FRONT_AND_BACK), GLenum(GL_AMBIENT_AND_DIFFUSE));
    list.record(glColor4fv, ambient.getData());
    return true;
}

} // namespace tessera::graphics3d
