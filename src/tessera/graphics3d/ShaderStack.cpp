#include <tessera/graphics3d/ShaderStack.h>

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/Shader.h>

#include <tessera/graphics3d/GlSupport.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

namespace {

struct ClientArray {
    std::uint32_t bit;
    GLenum array;
};

// The order in which arrays are switched.
constexpr ClientArray clientArrays[] = {
    {BINDING_POSITION, GL_VERTEX_ARRAY},
    {BINDING_NORMAL, GL_NORMAL_ARRAY},
    {BINDING_COLOUR, GL_COLOR_ARRAY},
    {BINDING_EDGE_FLAG, GL_EDGE_FLAG_ARRAY},
    {BINDING_FOG_COORDINATE, GL_FOG_COORDINATE_ARRAY},
    {BINDING_WEIGHT, GL_WEIGHT_ARRAY_ARB},
};

// NOTE: an array the driver does not know would only raise GL_INVALID_ENUM, which later error checks
// would take for their own failure; Mesa has no vertex weights.
bool isSwitchable(GLenum array)
{
    switch (array) {
    case GL_FOG_COORDINATE_ARRAY:
        return GLEW_VERSION_1_4 || GLEW_EXT_fog_coord;
    case GL_WEIGHT_ARRAY_ARB:
        return GLEW_ARB_vertex_blend;
    default:
        return true;
    }
}

void switchArray(GLenum array, bool wasOn, bool isOn)
{
    if (wasOn && !isOn)
        GL_CHECK(glDisableClientState(array));
    else if (isOn && !wasOn)
        GL_CHECK(glEnableClientState(array));
}

void switchTextureCoordinates(int unit, bool wasOn, bool isOn)
{
    if (wasOn == isOn)
        return;
    // glEnableClientState acts on the selected client unit, so the unit is chosen first. Without
    // multitexturing only unit 0 exists, and it needs no choosing.
    if (glClientActiveTexture)
        GL_CHECK(glClientActiveTexture(GL_TEXTURE0 + unit));
    else if (unit != 0)
        return;
    switchArray(GL_TEXTURE_COORD_ARRAY, wasOn, isOn);
}

} // namespace

void ShaderStack::set(Shader* shader)
{
    if (!shader || shader == current)
        return;
    // Refused before anything changes, so that the stack still says what GL holds.
    if (dynamic_cast<FixedShader*>(shader))
        Context::requireFixedPipeline(shader->getClassName().getText());
    Shader* previous = current;
    current = shader;
    if (previous)
        previous->unbind();
    updateArrays(shader->getArrayMask());
    shader->bind();
}

void ShaderStack::remove(const Shader* shader)
{
    // The arrays stay enabled and arrayMask still lists them, so the next set starts from the true
    // state.
    if (current == shader)
        current = nullptr;
}

void ShaderStack::updateArrays(std::uint32_t mask)
{
    std::uint32_t old = arrayMask;
    if (mask == old)
        return;
    arrayMask = mask;
    Context* context = Context::current();
    if (context && context->isCoreProfile()) {
        // The generic attribute arrays of the context's own vertex array object, the one meshes draw from.
        context->bindVertexArray();
        for (unsigned j = 0; j < BINDING_ARRAYS; ++j) {
            unsigned bit = 1u << j;
            int location = attributeLocationOf(bit);
            if (location < 0 || bool(old & bit) == bool(mask & bit))
                continue;
            if (mask & bit)
                GL_CHECK(glEnableVertexAttribArray(GLuint(location)));
            else
                GL_CHECK(glDisableVertexAttribArray(GLuint(location)));
        }
        return;
    }
    for (const ClientArray& entry : clientArrays)
        if (isSwitchable(entry.array))
            switchArray(entry.array, old & entry.bit, mask & entry.bit);
    for (unsigned unit = 0; unit < TEXTURE_UNITS; ++unit) {
        std::uint32_t bit = bindingOfTextureUnit(unit);
        switchTextureCoordinates(static_cast<int>(unit), old & bit, mask & bit);
    }
}

} // namespace tessera::graphics3d
